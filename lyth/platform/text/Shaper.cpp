#include "lyth/platform/text/Shaper.h"

#include <fribidi.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <utility>

#include "lyth/platform/text/Utf8.h"

namespace lyth::text {

namespace {

constexpr std::size_t kMaxShapingFonts = 64;

// 26.6 fixed point to whole pixels, rounding halves up.
long long Round26(hb_position_t v) {
  return (static_cast<long long>(v) + 32) >> 6;
}

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Characters that only steer shaping or ordering (joiners, marks of direction, variation
// selectors): they stay with the face of the character before them.
bool IsDefaultIgnorable(char32_t c) {
  return c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) ||
         (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

bool IsMark(hb_unicode_funcs_t* uf, char32_t c) {
  switch (hb_unicode_general_category(uf, c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

bool IsNeutralScript(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

struct TRun {
  std::size_t Start = 0;
  std::size_t Length = 0;
  int Slot = 0;
  FriBidiLevel Level = 0;
  hb_script_t Script = HB_SCRIPT_COMMON;
  bool Simple = true;
};

}  // namespace

bool IsSimpleCharacter(char32_t c) {
  if (c < 0x0300) return true;    // ASCII, Latin-1, Latin Extended, IPA, spacing modifiers
  if (c < 0x0370) return false;   // combining diacritical marks
  if (c <= 0x0482) return true;   // Greek and Coptic, Cyrillic letters
  if (c <= 0x0489) return false;  // Cyrillic combining marks
  if (c <= 0x052F) return true;   // Cyrillic and its supplement
  if (c >= 0x1E00 && c <= 0x1FFF) return true;  // Latin Extended Additional, Greek Extended
  if (c >= 0x2000 && c <= 0x200A) return true;  // spaces
  if (c >= 0x2010 && c <= 0x2027) return true;  // dashes, quotes, bullets
  if (c >= 0x2030 && c <= 0x205E) return true;  // per mille ... punctuation
  if (c >= 0x2070 && c <= 0x20CF) return true;  // super- and subscripts, currency signs
  if (c >= 0x2100 && c <= 0x2BFF) return true;  // letterlike, arrows, maths, shapes, symbols
  return c == 0xFFFD;
}

struct TShaper::Impl {
  struct TFontDeleter {
    void operator()(hb_font_t* f) const { hb_font_destroy(f); }
  };
  struct TBufferDeleter {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
  };
  std::map<std::pair<std::string, int>, std::unique_ptr<hb_font_t, TFontDeleter>> Fonts;
  std::unique_ptr<hb_buffer_t, TBufferDeleter> Buffer{hb_buffer_create()};
  hb_unicode_funcs_t* Unicode = hb_unicode_funcs_get_default();

  // Scratch of the last layout, kept to avoid allocations.
  std::vector<char32_t> Codes;
  std::vector<FriBidiCharType> Types;
  std::vector<FriBidiBracketType> Brackets;
  std::vector<FriBidiLevel> Levels;
  std::vector<int> Slots;
  std::vector<hb_script_t> Scripts;
  std::vector<TRun> Runs;

  hb_font_t* Font(TGlyphSource& source, int slot) {
    std::pair<std::string, int> key;
    source.FaceFile(slot, key.first, key.second);
    auto it = Fonts.find(key);
    if (it == Fonts.end()) {
      if (Fonts.size() >= kMaxShapingFonts) Fonts.clear();
      hb_blob_t* blob = hb_blob_create_from_file_or_fail(key.first.c_str());
      hb_face_t* face = hb_face_create(blob ? blob : hb_blob_get_empty(), unsigned(key.second));
      hb_blob_destroy(blob);
      hb_font_t* font = hb_font_create(face);
      hb_face_destroy(face);
      hb_ot_font_set_funcs(font);
      it = Fonts.emplace(std::move(key), std::unique_ptr<hb_font_t, TFontDeleter>(font)).first;
    }
    hb_font_t* font = it->second.get();
    const int ppem = source.Ppem();
    int xs = 0, ys = 0;
    hb_font_get_scale(font, &xs, &ys);
    if (xs != ppem * 64) {
      hb_font_set_scale(font, ppem * 64, ppem * 64);
      hb_font_set_ppem(font, unsigned(ppem), unsigned(ppem));
    }
    return font;
  }

  // Characters to face slots; marks and joiners stay with the face of their base character. So
  // does a mark that face lacks when the face has the character the base and its marks compose
  // into ("e" and U+0301 into "é"): the shaper then draws that character.
  void ChooseSlots(TGlyphSource& source) {
    const std::size_t n = Codes.size();
    Slots.assign(n, 0);
    int previous = 0;
    char32_t composed = 0;  // the cluster so far as one character, or 0
    for (std::size_t i = 0; i < n; ++i) {
      const char32_t c = Codes[i];
      const bool mark = i > 0 && IsMark(Unicode, c);
      hb_codepoint_t next = 0;
      const bool composes =
          mark && composed && hb_unicode_compose(Unicode, composed, c, &next) && next;
      int slot = 0;
      if (IsControl(c)) {
        slot = 0;
      } else if (i > 0 && (IsDefaultIgnorable(c) || (mark && source.Has(previous, c)) ||
                           (composes && source.Has(previous, char32_t(next))))) {
        slot = previous;
      } else {
        slot = source.SlotFor(c, previous);
      }
      if (!mark && !(i > 0 && IsDefaultIgnorable(c)))
        composed = IsControl(c) ? 0 : c;
      else if (mark)
        composed = composes ? char32_t(next) : 0;
      Slots[i] = slot;
      previous = slot;
    }
  }

  // Scripts of the characters; common and inherited ones take the script around them.
  void ChooseScripts() {
    const std::size_t n = Codes.size();
    Scripts.resize(n);
    hb_script_t last = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < n; ++i) {
      hb_script_t s = hb_unicode_script(Unicode, Codes[i]);
      if (IsNeutralScript(s)) s = last;
      Scripts[i] = s;
      last = s;
    }
    // Leading neutral characters take the first real script.
    std::size_t first = 0;
    while (first < n && IsNeutralScript(Scripts[first])) ++first;
    if (first < n)
      for (std::size_t i = 0; i < first; ++i) Scripts[i] = Scripts[first];
  }

  // Embedding levels by the bidirectional algorithm, with rule L1 for the line's end and its
  // separators.
  void ChooseLevels() {
    const auto n = FriBidiStrIndex(Codes.size());
    const auto* codes = reinterpret_cast<const FriBidiChar*>(Codes.data());
    Types.resize(Codes.size());
    Brackets.resize(Codes.size());
    Levels.assign(Codes.size(), 0);
    fribidi_get_bidi_types(codes, n, Types.data());
    fribidi_get_bracket_types(codes, n, Types.data(), Brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (!fribidi_get_par_embedding_levels_ex(Types.data(), Brackets.data(), n, &direction,
                                             Levels.data())) {
      Levels.assign(Codes.size(), 0);
      return;
    }
    const FriBidiLevel base = FRIBIDI_DIR_TO_LEVEL(direction);
    bool trailing = true;
    for (std::size_t i = Codes.size(); i-- > 0;) {
      const FriBidiCharType t = Types[i];
      if (FRIBIDI_IS_SEPARATOR(t)) {
        Levels[i] = base;
        trailing = true;
      } else if (trailing && FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(t)) {
        Levels[i] = base;
      } else {
        trailing = false;
      }
    }
  }

  void MakeRuns() {
    Runs.clear();
    for (std::size_t i = 0; i < Codes.size(); ++i) {
      const bool simple = IsSimpleCharacter(Codes[i]);
      if (!Runs.empty()) {
        TRun& r = Runs.back();
        if (r.Level == Levels[i] && r.Slot == Slots[i] && r.Script == Scripts[i]) {
          ++r.Length;
          r.Simple = r.Simple && simple;
          continue;
        }
      }
      Runs.push_back({i, 1, Slots[i], Levels[i], Scripts[i], simple});
    }
    // Rule L2: from the highest level down to the lowest odd one, every sequence of runs at that
    // level or above is reversed.
    int highest = 0, lowestOdd = FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL + 2;
    for (const TRun& r : Runs) {
      highest = std::max(highest, int(r.Level));
      if (r.Level & 1) lowestOdd = std::min(lowestOdd, int(r.Level));
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
      for (std::size_t i = 0; i < Runs.size();) {
        if (Runs[i].Level < level) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < Runs.size() && Runs[j].Level >= level) ++j;
        std::reverse(Runs.begin() + std::ptrdiff_t(i), Runs.begin() + std::ptrdiff_t(j));
        i = j;
      }
    }
  }

  long long LaySimple(const TRun& run, TGlyphSource& source, long long pen,
                      std::vector<TPlacedGlyph>& out) {
    const bool rtl = run.Level & 1;
    for (std::size_t k = 0; k < run.Length; ++k) {
      char32_t c = Codes[rtl ? run.Start + run.Length - 1 - k : run.Start + k];
      if (rtl) {
        FriBidiChar mirrored = 0;
        if (fribidi_get_mirror_char(c, &mirrored)) c = mirrored;
      }
      const unsigned glyph = source.GlyphIndex(run.Slot, c);
      out.push_back(
          {run.Slot, glyph, pen, 0, rtl ? run.Start + run.Length - 1 - k : run.Start + k});
      pen += source.Advance(run.Slot, glyph);
    }
    return pen;
  }

  long long Shape(const TRun& run, TGlyphSource& source, long long pen,
                  std::vector<TPlacedGlyph>& out) {
    hb_font_t* font = Font(source, run.Slot);
    hb_buffer_t* buffer = Buffer.get();
    hb_buffer_clear_contents(buffer);
    // The whole text is the context, so joining looks across run boundaries.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(Codes.data()),
                        int(Codes.size()), unsigned(run.Start), int(run.Length));
    hb_buffer_set_direction(buffer, (run.Level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.Script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned g = 0; g < count; ++g) {
      const unsigned glyph = info[g].codepoint;
      out.push_back({run.Slot, glyph, pen + Round26(pos[g].x_offset),
                     int(-Round26(pos[g].y_offset)), info[g].cluster});
      // The glyph's own advance as drawn, changed by what shaping changed of its nominal one
      // (kerning, marks that take no room).
      const hb_position_t nominal = hb_font_get_glyph_h_advance(font, glyph);
      pen += source.Advance(run.Slot, glyph) + Round26(pos[g].x_advance - nominal);
    }
    return pen;
  }
};

TShaper::TShaper() : impl_(std::make_unique<Impl>()) {}
TShaper::~TShaper() = default;

long long TShaper::Layout(std::string_view Text, TGlyphSource& Source,
                          std::vector<TPlacedGlyph>& Out) {
  // Left to right, one glyph a character: the plain layout of the simple scripts, given up for
  // shaping at the first character that needs it.
  Out.clear();
  long long pen = 0;
  int previous = 0;
  std::size_t index = 0;
  for (std::size_t i = 0; i < Text.size(); ++index) {
    const auto byte = static_cast<unsigned char>(Text[i]);
    char32_t c = byte;
    if (byte < 0x80) {
      ++i;
    } else {
      std::size_t next = i;
      c = utf8::Next(Text, next);
      if (!IsSimpleCharacter(c)) break;
      i = next;
    }
    TPlacedGlyph& placed = Out.emplace_back();
    placed.X = pen;
    placed.Character = index;
    pen += Source.Simple(c, previous, placed.Slot, placed.Glyph);
    previous = placed.Slot;
    if (i == Text.size()) return pen;
  }
  if (Text.empty()) return 0;

  Out.clear();
  pen = 0;
  auto& codes = impl_->Codes;
  codes.clear();
  for (std::size_t i = 0; i < Text.size();) codes.push_back(utf8::Next(Text, i));
  ++shapedTexts_;
  impl_->ChooseSlots(Source);
  impl_->ChooseScripts();
  impl_->ChooseLevels();
  impl_->MakeRuns();
  for (const TRun& run : impl_->Runs)
    pen =
        run.Simple ? impl_->LaySimple(run, Source, pen, Out) : impl_->Shape(run, Source, pen, Out);
  return pen;
}

}  // namespace lyth::text
