// Text through FreeType: fontconfig matching (own substitution rules first), Windows-style cell
// metrics, monochrome glyphs drawn from an LRU cache of rendered bitmaps. UTF-8 text is laid out
// by the shaper; characters the font's face lacks come from fallback faces.
#include "lyth/platform/text/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Platform.h"
#include "lyth/platform/text/FontConfigText.h"
#include "lyth/platform/text/FontFallback.h"
#include "lyth/platform/text/GlyphOutline.h"
#include "lyth/platform/text/Shaper.h"

namespace lyth {

namespace {

constexpr int kDefaultEmPixels = 13;  // Height 0
constexpr int kMaxEmPixels = 2000;    // larger requests are drawn at this size
constexpr int kMaxCellPixels = 4000;  // the same bound for positive (cell) heights
constexpr std::size_t kDefaultGlyphCacheBytes = std::size_t(8) << 20;
constexpr std::size_t kGlyphOverheadBytes = 96;  // list node, index entry, bookkeeping
constexpr std::size_t kMaxCachedRequests = 512;
constexpr std::size_t kMaxCachedFallbacks = 4096;  // font + character -> fallback face

constexpr unsigned kSynthBold = 1;
constexpr unsigned kSynthItalic = 2;

bool IsLatinLetter(char32_t u) {
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

int RoundToInt(double v) {
  return int(std::lround(v));
}

// ceil(a * b / c) for non-negative a, b and positive c.
int CeilMulDiv(long long a, long long b, long long c) {
  return int((a * b + c - 1) / c);
}

// A face opened by FreeType, with what text layout needs from its tables.
struct TFace {
  FT_Face Face = nullptr;
  unsigned Id = 0;
  std::string Name;  // "Family Style"
  std::string File;  // font file and face index in it
  int Index = 0;
  bool Symbol = false;                    // a symbol character map (codes at U+F000)
  std::array<FT_UInt, 256> GlyphOf = {};  // U+0000..U+00FF -> glyph index
  bool Latin = false;
  bool Bold = false;  // the face's own design, not what fontconfig reports after synthesis
  bool Italic = false;
  int UnitsPerEm = 1000;
  int WinAscent = 0;          // font units above the baseline
  int WinDescent = 0;         // font units below the baseline
  int UnderlinePosition = 0;  // centre of the stroke, font units, negative below the baseline
  int UnderlineThickness = 0;
  int StrikeoutPosition = 0;  // top of the stroke, font units above the baseline
  int StrikeoutSize = 0;
  int CurrentPpem = 0;  // pixel size last set on Face

  ~TFace() {
    if (Face) FT_Done_Face(Face);
  }
};

// The face a name and style resolve to, and the style the face lacks and must be synthesised.
struct TFaceChoice {
  TFace* Face = nullptr;
  unsigned Synth = 0;
};

// A request resolved to a face at a pixel size.
struct TInstance {
  TFace* Face = nullptr;
  unsigned Synth = 0;
  int Ppem = 0;
  int Ascent = 0;
  int Descent = 0;
  int UnderlineTop = 0;  // rows below the baseline (positive = down)
  int UnderlineThickness = 1;
  int StrikeoutTop = 0;  // rows below the baseline (negative = above)
  int StrikeoutThickness = 1;
  // The faces text is drawn from: [0] is Face, the others fallback faces taken for characters
  // Face lacks, in the order they were first needed.
  std::vector<TFaceChoice> Slots;
  std::string Family;  // the name and style fallback faces are sorted for
  bool Bold = false, Italic = false;
};

// A rendered monochrome glyph: one byte a pixel, 1 where the glyph covers it, rows top to bottom.
// A glyph loaded only to be measured keeps its outline instead, until it is first drawn.
struct TGlyph {
  int Advance = 0;
  int Left = 0;
  int Top = 0;  // rows from the top row up to the baseline
  int Width = 0;
  int Rows = 0;
  int Pitch = 0;
  std::vector<std::uint8_t> Bits;
  text::TGlyphOutline Outline;
};

struct TRequestHash {
  std::size_t operator()(const TFontRequest& r) const {
    std::size_t h = std::hash<std::string>()(r.Name);
    h ^= std::size_t(std::uint32_t(r.Height)) * 0x9E3779B97F4A7C15ull;
    h ^= std::size_t(r.Style.Bits()) << 40;
    return h;
  }
};

int PatternInt(FcPattern* p, const char* object, int fallback) {
  int i = 0;
  if (FcPatternGetInteger(p, object, 0, &i) == FcResultMatch) return i;
  double d = 0;
  if (FcPatternGetDouble(p, object, 0, &d) == FcResultMatch) return int(d);
  return fallback;
}

std::string PatternString(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s)
    return reinterpret_cast<const char*>(s);
  return {};
}

bool PatternHasLatin(FcPattern* p) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  for (char32_t c = 'A'; c <= 'z'; ++c)
    if (IsLatinLetter(c) && !FcCharSetHasChar(cs, FcChar32(c))) return false;
  return true;
}

bool PatternIsOutline(FcPattern* p) {
  FcBool b = FcTrue;
  if (FcPatternGetBool(p, FC_OUTLINE, 0, &b) == FcResultMatch) return b != FcFalse;
  return true;
}

struct TPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using TPatternPtr = std::unique_ptr<FcPattern, TPatternDeleter>;

struct TFontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using TFontSetPtr = std::unique_ptr<FcFontSet, TFontSetDeleter>;

}  // namespace

struct TFontEngine::Impl {
  // Declaration order is destruction order in reverse: faces go before the library.
  struct TLibrary {
    FT_Library Lib = nullptr;
    ~TLibrary() {
      if (Lib) FT_Done_FreeType(Lib);
    }
  } Library;
  struct TConfig {
    FcConfig* Config = nullptr;
    ~TConfig() {
      if (Config) FcConfigDestroy(Config);
    }
  } Config;
  std::unique_ptr<text::TFontFallback> Fallback;
  // Font name, style and character -> the fallback face drawn for it (no face: nobody has it).
  std::unordered_map<std::string, TFaceChoice> FallbackChoices;
  text::TShaper Shaper;
  std::vector<text::TPlacedGlyph> Placed;  // the layout being drawn
  std::vector<TGlyph*> PlacedGlyphs;       // their cached glyphs, while nothing was evicted
  struct {
    const TInstance* In = nullptr;  // forgotten when the instances are
    std::string Text;
    std::vector<text::TPlacedGlyph> Placed;
    long long Width = 0;
  } LastShaped;

  std::map<std::pair<std::string, int>, std::unique_ptr<TFace>> Faces;
  std::unordered_map<std::string, TFaceChoice> Choices;  // name + style -> face
  std::unordered_map<TFontRequest, TInstance, TRequestHash> Instances;

  using TGlyphList = std::list<std::pair<std::uint64_t, TGlyph>>;
  TGlyphList Lru;  // most recently used first
  std::unordered_map<std::uint64_t, TGlyphList::iterator> GlyphIndex;
  std::size_t GlyphBytes = 0;
  std::size_t GlyphLimit = kDefaultGlyphCacheBytes;
  std::uint64_t Evictions = 0;

  TFontEngineStats Counters;

  Impl() {
    if (FT_Init_FreeType(&Library.Lib) != 0) {
      Library.Lib = nullptr;
      throw EPlatformError("text: FreeType could not be initialised");
    }
    Config.Config = FcConfigCreate();
    if (!Config.Config) throw EPlatformError("text: fontconfig could not create a configuration");
    Fallback = std::make_unique<text::TFontFallback>(Config.Config);
    // Our substitution rules come first, so they see the names before the system's rules do.
    if (!FcConfigParseAndLoadFromMemory(
            Config.Config, reinterpret_cast<const FcChar8*>(text::kLythFontsConf), FcTrue))
      throw EPlatformError("text: the built-in font rules (lyth-fonts.conf) could not be parsed");
    // The system configuration (FONTCONFIG_FILE or the default fonts.conf): font directories,
    // caches and the distribution's rules.
    FcConfigParseAndLoad(Config.Config, nullptr, FcFalse);
    if (!FcConfigBuildFonts(Config.Config))
      throw EPlatformError("text: fontconfig could not build the font list");
    // Without a usable system configuration, scan the usual font directories directly.
    FcFontSet* fonts = FcConfigGetFonts(Config.Config, FcSetSystem);
    if (!fonts || fonts->nfont == 0) {
      for (const char* dir : {"/usr/share/fonts", "/usr/local/share/fonts"})
        FcConfigAppFontAddDir(Config.Config, reinterpret_cast<const FcChar8*>(dir));
    }
  }

  // --- faces -------------------------------------------------------------------------------

  TFace* OpenFace(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    if (auto it = Faces.find(key); it != Faces.end()) return it->second.get();
    FT_Face face = nullptr;
    if (FT_New_Face(Library.Lib, file.c_str(), index, &face) != 0) return nullptr;
    auto f = std::make_unique<TFace>();
    f->Face = face;
    ++Counters.FaceLoads;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;  // f closes it
    f->Id = unsigned(Faces.size()) + 1;
    f->Name = face->family_name ? face->family_name : "";
    if (face->style_name && *face->style_name) f->Name += std::string(" ") + face->style_name;

    // Character map: Unicode, or a symbol map at U+F000 as the platform's symbol fonts use.
    bool unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    bool symbol = !unicode && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
    f->File = file;
    f->Index = index;
    f->Symbol = symbol;
    f->Latin = true;
    for (int c = 0; c < 256; ++c) {
      char32_t u = char32_t(c);
      FT_UInt gi = FT_Get_Char_Index(face, symbol ? FT_ULong(0xF000 + c) : FT_ULong(u));
      f->GlyphOf[std::size_t(c)] = gi;
      if (IsLatinLetter(u) && gi == 0) f->Latin = false;
    }

    f->UnitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    bool os2Valid = os2 && os2->version != 0xFFFF;
    if (os2Valid && int(os2->usWinAscent) + int(os2->usWinDescent) > 0) {
      f->WinAscent = os2->usWinAscent;
      f->WinDescent = os2->usWinDescent;
    } else if (hhea && hhea->Ascender - hhea->Descender > 0) {
      f->WinAscent = hhea->Ascender;
      f->WinDescent = -hhea->Descender;
    } else if (face->ascender - face->descender > 0) {
      f->WinAscent = face->ascender;
      f->WinDescent = -face->descender;
    } else {
      f->WinAscent = f->UnitsPerEm * 4 / 5;
      f->WinDescent = f->UnitsPerEm / 5;
    }
    f->Bold = os2Valid && os2->usWeightClass > 0 ? os2->usWeightClass >= 600
                                                 : (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    f->Italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    f->WinAscent = std::max(f->WinAscent, 1);
    f->WinDescent = std::max(f->WinDescent, 0);
    f->UnderlinePosition = face->underline_position;
    f->UnderlineThickness = face->underline_thickness;
    if (f->UnderlineThickness <= 0) f->UnderlineThickness = std::max(1, f->UnitsPerEm / 20);
    if (f->UnderlinePosition >= 0) f->UnderlinePosition = -f->UnitsPerEm / 10;
    if (os2Valid && os2->yStrikeoutSize > 0 && os2->yStrikeoutPosition > 0) {
      f->StrikeoutPosition = os2->yStrikeoutPosition;
      f->StrikeoutSize = os2->yStrikeoutSize;
    } else {
      f->StrikeoutPosition = f->UnitsPerEm * 3 / 10;
      f->StrikeoutSize = f->UnderlineThickness;
    }
    TFace* result = f.get();
    Faces.emplace(key, std::move(f));
    return result;
  }

  // --- resolution ----------------------------------------------------------------------------

  // The face of a font pattern if it is usable: outline, Latin letters, opens in FreeType.
  TFace* UsableFace(FcPattern* font) {
    if (!PatternIsOutline(font) || !PatternHasLatin(font)) return nullptr;
    std::string file = PatternString(font, FC_FILE);
    if (file.empty()) return nullptr;
    TFace* face = OpenFace(file, PatternInt(font, FC_INDEX, 0));
    return face && face->Latin ? face : nullptr;
  }

  // What the face lacks of the wanted style is synthesised. The face's own tables decide, since
  // fontconfig's matched pattern already reports a synthesised style as the face's.
  static TFaceChoice Choose(TFace* face, int wantWeight, int wantSlant) {
    TFaceChoice c{face, 0};
    if (wantWeight >= FC_WEIGHT_DEMIBOLD && !face->Bold) c.Synth |= kSynthBold;
    if (wantSlant != FC_SLANT_ROMAN && !face->Italic) c.Synth |= kSynthItalic;
    return c;
  }

  // Best face for the name and style, or nullptr when fontconfig offers nothing usable.
  TFaceChoice Match(const std::string& family, bool bold, bool italic) {
    TPatternPtr pattern(FcPatternCreate());
    if (!pattern) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(Config.Config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    // The rules may change the style (a black face asks for bold): synthesis follows them.
    int wantWeight = PatternInt(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    int wantSlant = PatternInt(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);

    FcResult result = FcResultNoMatch;
    TPatternPtr best(FcFontMatch(Config.Config, pattern.get(), &result));
    if (best) {
      if (TFace* face = UsableFace(best.get())) return Choose(face, wantWeight, wantSlant);
    }
    // The best match is unusable (a symbol face, a bitmap face): walk the ranked list.
    TFontSetPtr sorted(FcFontSort(Config.Config, pattern.get(), FcFalse, nullptr, &result));
    if (sorted) {
      for (int i = 0; i < sorted->nfont; ++i) {
        if (TFace* face = UsableFace(sorted->fonts[i])) return Choose(face, wantWeight, wantSlant);
      }
    }
    return {};
  }

  TFaceChoice Resolve(const std::string& name, TFontStyles style) {
    bool bold = style.Contains(fsBold);
    bool italic = style.Contains(fsItalic);
    std::string key = name;
    key += '\0';
    key += char('0' + (bold ? 1 : 0) + (italic ? 2 : 0));
    if (auto it = Choices.find(key); it != Choices.end()) return it->second;
    ++Counters.Resolutions;
    TFaceChoice choice;
    if (!name.empty()) choice = Match(name, bold, italic);
    if (!choice.Face) choice = Match("sans-serif", bold, italic);
    if (!choice.Face)
      throw EPlatformError("text: no usable font (outline face with Latin letters) found for \"" +
                           name + "\"; is a font package such as fonts-dejavu-core installed?");
    if (Choices.size() >= kMaxCachedRequests) Choices.clear();
    Choices.emplace(std::move(key), choice);
    return choice;
  }

  TInstance& Get(const TFontRequest& request) {
    if (auto it = Instances.find(request); it != Instances.end()) return it->second;
    TFaceChoice choice = Resolve(request.Name, request.Style);
    const TFace& f = *choice.Face;
    TInstance in;
    in.Face = choice.Face;
    in.Synth = choice.Synth;
    const long long upem = f.UnitsPerEm;
    const long long cellUnits = f.WinAscent + f.WinDescent;
    if (request.Height > 0) {
      // Cell height: the em follows from the cell, the cell is exactly what was asked.
      int cell = std::min(request.Height, kMaxCellPixels);
      in.Ppem =
          std::clamp(RoundToInt(double(cell) * double(upem) / double(cellUnits)), 1, kMaxEmPixels);
      in.Ascent = RoundToInt(double(cell) * f.WinAscent / double(cellUnits));
      in.Descent = cell - in.Ascent;
    } else {
      long long em = request.Height == 0 ? kDefaultEmPixels : -(long long)request.Height;
      in.Ppem = int(std::clamp<long long>(em, 1, kMaxEmPixels));
      in.Ascent = CeilMulDiv(f.WinAscent, in.Ppem, upem);
      in.Descent = CeilMulDiv(f.WinDescent, in.Ppem, upem);
    }
    const double scale = double(in.Ppem) / double(upem);
    in.UnderlineThickness = std::max(1, RoundToInt(f.UnderlineThickness * scale));
    int top = RoundToInt(-f.UnderlinePosition * scale - in.UnderlineThickness / 2.0);
    in.UnderlineTop = std::clamp(top, 1, std::max(1, in.Descent - in.UnderlineThickness));
    in.StrikeoutThickness = std::max(1, RoundToInt(f.StrikeoutSize * scale));
    in.StrikeoutTop = -std::max(1, RoundToInt(f.StrikeoutPosition * scale));
    in.Slots.push_back(choice);
    in.Family = request.Name.empty() ? "sans-serif" : request.Name;
    in.Bold = request.Style.Contains(fsBold);
    in.Italic = request.Style.Contains(fsItalic);
    if (Instances.size() >= kMaxCachedRequests) {
      Instances.clear();
      LastShaped.In = nullptr;
    }
    return Instances.emplace(request, in).first->second;
  }

  // --- fallback ------------------------------------------------------------------------------

  static FT_UInt GlyphIndexOf(const TFace& face, char32_t c) {
    if (c < 256) return face.GlyphOf[c];
    return face.Symbol ? 0 : FT_Get_Char_Index(face.Face, FT_ULong(c));
  }

  // The slot of the face to draw c from when the font's own face lacks it: the previous
  // character's fallback face if it has c, otherwise the best face fontconfig sorts for the font
  // and c; 0 (the font's face and its missing-glyph box) when no installed face has it.
  int FallbackSlot(TInstance& in, char32_t c, int previous) {
    if (previous > 0 && GlyphIndexOf(*in.Slots[std::size_t(previous)].Face, c)) return previous;
    std::string key = in.Family;
    key += '\0';
    key += char('0' + (in.Bold ? 1 : 0) + (in.Italic ? 2 : 0));
    key.append(reinterpret_cast<const char*>(&c), sizeof c);
    auto it = FallbackChoices.find(key);
    if (it == FallbackChoices.end()) {
      TFaceChoice found;
      Fallback->Find(in.Family, in.Bold, in.Italic, c, [&](const std::string& file, int index) {
        TFace* face = OpenFace(file, index);
        if (!face || !GlyphIndexOf(*face, c)) return false;
        found = Choose(face, in.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR,
                       in.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        return true;
      });
      if (FallbackChoices.size() >= kMaxCachedFallbacks) FallbackChoices.clear();
      it = FallbackChoices.emplace(std::move(key), found).first;
    }
    const TFaceChoice& choice = it->second;
    if (!choice.Face) return 0;
    for (std::size_t s = 1; s < in.Slots.size(); ++s)
      if (in.Slots[s].Face == choice.Face && in.Slots[s].Synth == choice.Synth) return int(s);
    in.Slots.push_back(choice);
    return int(in.Slots.size() - 1);
  }

  // The engine's faces as the shaper sees them.
  struct TSource final : text::TGlyphSource {
    Impl& Engine;
    TInstance& In;
    // The glyphs whose advances were asked, in order: one for each placed glyph.
    std::vector<TGlyph*>* Seen = nullptr;
    TSource(Impl& engine, TInstance& in) : Engine(engine), In(in) {}
    int SlotFor(char32_t c, int previous) override {
      if (GlyphIndexOf(*In.Slots[0].Face, c)) return 0;
      return Engine.FallbackSlot(In, c, previous);
    }
    int Simple(char32_t c, int previous, int& slot, unsigned& glyph) override {
      glyph = GlyphIndexOf(*In.Slots[0].Face, c);
      slot = 0;
      if (!glyph && !(c < 0x20 || (c >= 0x7F && c <= 0x9F))) {
        slot = Engine.FallbackSlot(In, c, previous);
        glyph = GlyphIndexOf(*In.Slots[std::size_t(slot)].Face, c);
      }
      return Advance(slot, glyph);
    }
    bool Has(int slot, char32_t c) override {
      return GlyphIndexOf(*In.Slots[std::size_t(slot)].Face, c) != 0;
    }
    unsigned GlyphIndex(int slot, char32_t c) override {
      return GlyphIndexOf(*In.Slots[std::size_t(slot)].Face, c);
    }
    int Advance(int slot, unsigned glyph) override {
      TGlyph& g = Engine.Glyph(In, slot, glyph, false);
      if (Seen) Seen->push_back(&g);
      return g.Advance;
    }
    void FaceFile(int slot, std::string& file, int& index) override {
      file = In.Slots[std::size_t(slot)].Face->File;
      index = In.Slots[std::size_t(slot)].Face->Index;
    }
    int Ppem() override { return In.Ppem; }
  };

  // Lays Text out into Placed and returns its advance width. PlacedGlyphs holds the cached glyph
  // of each placed one, or nothing when the cache had to drop glyphs meanwhile (they are fetched
  // again one by one then).
  // The last shaped text is kept: text is measured, then drawn, so it is shaped once.
  [[gnu::noinline]] long long LayOut(TInstance& in, std::string_view text) {
    PlacedGlyphs.clear();
    if (LastShaped.In == &in && LastShaped.Text == text) {
      Placed = LastShaped.Placed;
      return LastShaped.Width;
    }
    TSource source(*this, in);
    source.Seen = &PlacedGlyphs;
    const std::uint64_t evictions = Evictions;
    const std::uint64_t shaped = Shaper.ShapedTexts();
    const long long width = Shaper.Layout(text, source, Placed);
    // A layout that gave up its plain pass for shaping saw more glyphs than it placed.
    if (Evictions != evictions || PlacedGlyphs.size() != Placed.size()) PlacedGlyphs.clear();
    if (Shaper.ShapedTexts() != shaped) {
      LastShaped.In = &in;
      LastShaped.Text = text;
      LastShaped.Placed = Placed;
      LastShaped.Width = width;
    }
    return width;
  }

  template <typename TSink, typename TRows>
  void Spans(const TFontRequest& Font, std::string_view Text, const TRect& Clip, int X, int Y,
             TSink&& sink, TRows&& rows);

  // --- glyphs --------------------------------------------------------------------------------

  // The cached glyph, with its pixels when Drawn (else perhaps only its outline and advance).
  TGlyph& Glyph(const TInstance& in, int slot, FT_UInt gi, bool Drawn = true) {
    const TFaceChoice& from = in.Slots[std::size_t(slot)];
    std::uint64_t key = (std::uint64_t(from.Face->Id) << 34) | (std::uint64_t(from.Synth) << 32) |
                        (std::uint64_t(in.Ppem) << 16) | std::uint64_t(gi & 0xFFFF);
    if (auto it = GlyphIndex.find(key); it != GlyphIndex.end()) {
      Lru.splice(Lru.begin(), Lru, it->second);
      TGlyph& g = it->second->second;
      if (Drawn && !g.Outline.Empty()) {
        Rasterise(g);
        Trim();
      }
      return g;
    }
    TGlyph g = Render(*from.Face, from.Synth, in.Ppem, gi);
    if (Drawn) g = Rastered(std::move(g));
    std::size_t bytes = CachedBytes(g);
    Lru.emplace_front(key, std::move(g));
    GlyphIndex.emplace(key, Lru.begin());
    GlyphBytes += bytes;
    Trim();
    return Lru.front().second;
  }

  static std::size_t CachedBytes(const TGlyph& g) {
    return g.Bits.size() + g.Outline.Bytes() + kGlyphOverheadBytes;
  }

  // A cached glyph's outline turned into its pixels (the cache's size follows; nothing is dropped
  // here, so glyphs held for drawing stay).
  void Rasterise(TGlyph& g) {
    GlyphBytes -= CachedBytes(g);
    g = Rastered(std::move(g));
    GlyphBytes += CachedBytes(g);
  }
  static TGlyph Rastered(TGlyph g) {
    text::TMonoPixels pixels = g.Outline.Raster();
    g.Left = pixels.Left;
    g.Top = pixels.Top;
    g.Width = pixels.Width;
    g.Rows = pixels.Rows;
    g.Pitch = pixels.Width;
    g.Bits = std::move(pixels.Bits);
    return g;
  }

  // Drops least recently used glyphs beyond the limit; the newest always stays.
  void Trim() {
    while (GlyphBytes > GlyphLimit && Lru.size() > 1) {
      auto& last = Lru.back();
      GlyphBytes -= CachedBytes(last.second);
      GlyphIndex.erase(last.first);
      Lru.pop_back();
      ++Evictions;
    }
  }

  TGlyph Render(TFace& from, unsigned synth, int ppem, FT_UInt gi) {
    ++Counters.GlyphRenders;
    TGlyph g;
    FT_Face face = from.Face;
    if (from.CurrentPpem != ppem) {
      if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)) != 0) return g;
      from.CurrentPpem = ppem;
    }
    if (FT_Load_Glyph(face, gi, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    if (synth & kSynthBold) FT_GlyphSlot_Embolden(slot);
    if (synth & kSynthItalic) FT_GlyphSlot_Oblique(slot);
    g.Advance = int((slot->advance.x + 32) >> 6);
    // The pixels are made from the outline when the glyph is first drawn (Rastered).
    g.Outline.Take(slot);
    return g;
  }
};

namespace {

struct TClip {
  long long Left, Top, Right, Bottom;
};

}  // namespace

// Calls sink(y, x0, x1) for each horizontal run of glyph, underline and strike-out pixels inside
// Clip; with rows given (not nullptr), glyph rows go to rows(y, x0, coverage, count) whole instead
// (coverage 0 or 1 a pixel). A template, so that the sinks are compiled into the loops.
template <typename TSink, typename TRows>
void TFontEngine::Impl::Spans(const TFontRequest& Font, std::string_view Text, const TRect& Clip,
                              int X, int Y, TSink&& sink, TRows&& rows) {
  if (Text.empty()) return;
  const TClip clip{Clip.Left, Clip.Top, Clip.Right, Clip.Bottom};
  if (clip.Right <= clip.Left || clip.Bottom <= clip.Top) return;

  TInstance& in = Get(Font);
  const long long baseline = (long long)Y + in.Ascent;
  const long long pen = X + LayOut(in, Text);
  const bool seen = !PlacedGlyphs.empty();
  for (std::size_t i = 0; i < Placed.size(); ++i) {
    const text::TPlacedGlyph& placed = Placed[i];
    if (seen && !PlacedGlyphs[i]->Outline.Empty()) Rasterise(*PlacedGlyphs[i]);
    const TGlyph& gl = seen ? *PlacedGlyphs[i] : Glyph(in, placed.Slot, placed.Glyph);
    const long long gx = X + placed.X + gl.Left;
    const long long gy = baseline + placed.Y - gl.Top;
    const long long r0 = std::max<long long>(0, clip.Top - gy);
    const long long r1 = std::min<long long>(gl.Rows, clip.Bottom - gy);
    const long long c0 = std::max<long long>(0, clip.Left - gx);
    const long long c1 = std::min<long long>(gl.Width, clip.Right - gx);
    if constexpr (!std::is_same_v<std::decay_t<TRows>, std::nullptr_t>) {
      // The caller takes whole glyph rows.
      for (long long row = r0; row < r1; ++row)
        rows(int(gy + row), int(gx + c0), gl.Bits.data() + row * gl.Pitch + c0, int(c1 - c0));
      continue;
    }
    for (long long row = r0; row < r1; ++row) {
      const std::uint8_t* bits = gl.Bits.data() + row * gl.Pitch;
      long long col = c0;
      while (col < c1) {
        if (!bits[col]) {
          ++col;
          continue;
        }
        const long long start = col;
        while (col < c1 && bits[col]) ++col;
        sink(int(gy + row), int(gx + start), int(gx + col));
      }
    }
  }

  if (seen) Trim();  // what the glyphs just drawn added

  // Lines span the advance width of the whole text.
  auto line = [&](long long top, int thickness) {
    const long long y0 = std::max(top, clip.Top), y1 = std::min(top + thickness, clip.Bottom);
    const long long x0 = std::max<long long>(X, clip.Left), x1 = std::min(pen, clip.Right);
    if (x1 <= x0) return;
    for (long long y = y0; y < y1; ++y) sink(int(y), int(x0), int(x1));
  };
  if (Font.Style.Contains(fsUnderline)) line(baseline + in.UnderlineTop, in.UnderlineThickness);
  if (Font.Style.Contains(fsStrikeOut)) line(baseline + in.StrikeoutTop, in.StrikeoutThickness);
}

TFontEngine& TFontEngine::Instance() {
  return TPlatform::Instance().FontEngine.Get<TFontEngine>([] { return new TFontEngine; });
}

TFontEngine::TFontEngine() : impl_(std::make_unique<Impl>()) {}
TFontEngine::~TFontEngine() = default;

TSize TFontEngine::Measure(const TFontRequest& Font, std::string_view Text) {
  TInstance& in = impl_->Get(Font);
  const long long width = impl_->LayOut(in, Text);
  return {int(std::clamp<long long>(width, 0, INT_MAX)), in.Ascent + in.Descent};
}

void TFontEngine::Draw(const TFontRequest& Font, std::string_view Text, const TPixelView& Dest,
                       const TRect& Clip, int X, int Y, TColor Rgb) {
  if (!Dest.Valid()) return;
  struct TContext {
    const TPixelView& View;
    std::uint8_t B, G, R;
  } context{Dest, GetBValue(Rgb), GetGValue(Rgb), GetRValue(Rgb)};
  const TRect clip = IntersectRect(Clip, {0, 0, Dest.Width, Dest.Height});
  impl_->Spans(
      Font, Text, clip, X, Y,
      [&context](int y, int x0, int x1) {
        auto& ctx = context;
        std::uint8_t* p = ctx.View.At(x0, y);
        for (int x = x0; x < x1; ++x, p += ctx.View.PixelBytes) {
          p[0] = ctx.B;
          p[1] = ctx.G;
          p[2] = ctx.R;
        }
      },
      nullptr);
}

void TFontEngine::DrawMask(const TFontRequest& Font, std::string_view Text, std::uint8_t* Bits,
                           std::ptrdiff_t Stride, const TRect& Clip, int X, int Y,
                           std::uint8_t Value) {
  if (!Bits) return;
  struct TContext {
    std::uint8_t* Bits;
    std::ptrdiff_t Stride;
    std::uint8_t Value;
  } context{Bits, Stride, Value};
  impl_->Spans(
      Font, Text, Clip, X, Y,
      [&context](int y, int x0, int x1) {
        auto& ctx = context;
        std::memset(ctx.Bits + y * ctx.Stride + x0, ctx.Value, std::size_t(x1 - x0));
      },
      [&context](int y, int x0, const std::uint8_t* coverage, int count) {
        auto& ctx = context;
        std::uint8_t* __restrict out = ctx.Bits + y * ctx.Stride + x0;
        const std::uint8_t value = ctx.Value;
        for (int i = 0; i < count; ++i) out[i] = coverage[i] ? value : out[i];
      });
}

std::string TFontEngine::FaceName(const TFontRequest& Font) {
  return impl_->Get(Font).Face->Name;
}

bool TFontEngine::HasLatinLetters(const TFontRequest& Font) {
  return impl_->Get(Font).Face->Latin;
}

TFontMetrics TFontEngine::Metrics(const TFontRequest& Font) {
  const TInstance& in = impl_->Get(Font);
  return {in.Ppem, in.Ascent, in.Descent};
}

std::vector<TLaidGlyph> TFontEngine::Layout(const TFontRequest& Font, std::string_view Text) {
  TInstance& in = impl_->Get(Font);
  impl_->LayOut(in, Text);
  std::vector<TLaidGlyph> out;
  for (const text::TPlacedGlyph& p : impl_->Placed)
    out.push_back({in.Slots[std::size_t(p.Slot)].Face->Name, p.Glyph, p.Character, int(p.X), p.Y});
  return out;
}

TFontEngineStats TFontEngine::Stats() const {
  TFontEngineStats s = impl_->Counters;
  s.CachedGlyphs = impl_->Lru.size();
  s.GlyphCacheBytes = impl_->GlyphBytes;
  s.FallbackSorts = impl_->Fallback->Sorts();
  s.ShapedTexts = impl_->Shaper.ShapedTexts();
  return s;
}

void TFontEngine::SetGlyphCacheLimit(std::size_t Bytes) {
  impl_->GlyphLimit = Bytes;
  impl_->Trim();
}

}  // namespace lyth
