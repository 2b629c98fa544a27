// Text through FreeType: requests resolved to faces (FaceMatcher), monochrome glyphs drawn from
// an LRU cache of rendered bitmaps (GlyphCache). UTF-8 text is laid out by the shaper; characters
// the font's face lacks come from fallback faces.
#include "lyth/platform/text/FontEngine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Platform.h"
#include "lyth/platform/text/FaceMatcher.h"
#include "lyth/platform/text/GlyphCache.h"
#include "lyth/platform/text/Shaper.h"

namespace lyth {

using text::TFaceChoice;
using text::TGlyph;
using text::TInstance;

struct TFontEngine::Impl {
  // Declaration order is destruction order in reverse: the glyphs go before the faces.
  text::TFaceMatcher Faces;
  text::TGlyphCache Glyphs;
  text::TShaper Shaper;
  std::vector<text::TPlacedGlyph> Placed;  // the layout being drawn
  std::vector<TGlyph*> PlacedGlyphs;       // their cached glyphs, while nothing was evicted

  Impl() {
    Glyphs.OnLoaded = [this](const text::TFace& face, unsigned synth, int ppem, FT_UInt gi,
                             int advance) {
      Faces.RememberAdvance(face, synth, ppem, gi, advance);
    };
    Glyphs.OnDrawn = [this](const TGlyph& g) {
      Faces.RememberPixels(*g.Face, g.Synth, g.Ppem, g.Gi, g.Known());
    };
  }
  struct {
    const TInstance* In = nullptr;  // with the matcher's Generation then
    std::uint64_t Generation = 0;
    std::string Text;
    std::vector<text::TPlacedGlyph> Placed;
    long long Width = 0;
  } LastShaped;

  static FT_UInt GlyphIndexOf(text::TFace& face, char32_t c) {
    return text::TFaceMatcher::GlyphIndexOf(face, c);
  }

  // The engine's faces as the shaper sees them.
  struct TSource final : text::TGlyphSource {
    Impl& Engine;
    TInstance& In;
    // The glyphs whose advances were asked, in order: one for each placed glyph.
    std::vector<TGlyph*>* Seen = nullptr;
    bool Known = false;  // laying out for Extent: known advances suffice
    TSource(Impl& engine, TInstance& in) : Engine(engine), In(in) {}
    int SlotFor(char32_t c, int previous) override {
      if (GlyphIndexOf(*In.Slots[0].Face, c)) return 0;
      return Engine.Faces.FallbackSlot(In, c, previous);
    }
    int Simple(char32_t c, int previous, int& slot, unsigned& glyph) override {
      glyph = GlyphIndexOf(*In.Slots[0].Face, c);
      slot = 0;
      if (!glyph && !(c < 0x20 || (c >= 0x7F && c <= 0x9F))) {
        slot = Engine.Faces.FallbackSlot(In, c, previous);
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
      TGlyph& g = Engine.Glyph(In, slot, glyph, false, Known);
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
  // The last shaped text is kept: text is measured, then drawn, so it is shaped once. With known,
  // a glyph whose advance is known from an earlier run is not loaded.
  [[gnu::noinline]] long long LayOut(TInstance& in, std::string_view text, bool known = false) {
    PlacedGlyphs.clear();
    if (LastShaped.In == &in && LastShaped.Generation == Faces.Generation() &&
        LastShaped.Text == text) {
      Placed = LastShaped.Placed;
      return LastShaped.Width;
    }
    TSource source(*this, in);
    source.Seen = &PlacedGlyphs;
    source.Known = known;
    const std::uint64_t evictions = Glyphs.Evictions();
    const std::uint64_t shaped = Shaper.ShapedTexts();
    const long long width = Shaper.Layout(text, source, Placed);
    // A layout that gave up its plain pass for shaping saw more glyphs than it placed.
    if (Glyphs.Evictions() != evictions || PlacedGlyphs.size() != Placed.size())
      PlacedGlyphs.clear();
    if (Shaper.ShapedTexts() != shaped) {
      LastShaped.In = &in;
      LastShaped.Generation = Faces.Generation();
      LastShaped.Text = text;
      LastShaped.Placed = Placed;
      LastShaped.Width = width;
    }
    return width;
  }

  template <typename TSink, typename TRows>
  void Spans(const TFontRequest& Font, std::string_view Text, const TRect& Clip, int X, int Y,
             TSink&& sink, TRows&& rows);

  // The cached glyph, with its pixels when Drawn (else perhaps only its outline and advance).
  TGlyph& Glyph(const TInstance& in, int slot, FT_UInt gi, bool Drawn = true, bool known = false) {
    const TFaceChoice& from = in.Slots[std::size_t(slot)];
    return Glyphs.Glyph(*from.Face, from.Synth, in.Ppem, gi, Drawn, known);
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

  TInstance& in = Faces.Get(Font);
  const long long baseline = (long long)Y + in.Ascent;
  const long long pen = X + LayOut(in, Text);
  const bool seen = !PlacedGlyphs.empty();
  for (std::size_t i = 0; i < Placed.size(); ++i) {
    const text::TPlacedGlyph& placed = Placed[i];
    if (seen) Glyphs.Rasterise(*PlacedGlyphs[i]);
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

  if (seen) Glyphs.Trim();  // what the glyphs just drawn added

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
  TInstance& in = impl_->Faces.Get(Font);
  const long long width = impl_->LayOut(in, Text);
  return {int(std::clamp<long long>(width, 0, INT_MAX)), in.Ascent + in.Descent};
}

TSize TFontEngine::Extent(const TFontRequest& Font, std::string_view Text) {
  TInstance& in = impl_->Faces.Get(Font);
  const long long width = impl_->LayOut(in, Text, true);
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
  return impl_->Faces.Get(Font).Face->Name;
}

bool TFontEngine::HasLatinLetters(const TFontRequest& Font) {
  return impl_->Faces.Get(Font).Face->Latin;
}

TFontMetrics TFontEngine::Metrics(const TFontRequest& Font) {
  const TInstance& in = impl_->Faces.Get(Font);
  return {in.Ppem, in.Ascent, in.Descent};
}

std::vector<TLaidGlyph> TFontEngine::Layout(const TFontRequest& Font, std::string_view Text) {
  TInstance& in = impl_->Faces.Get(Font);
  impl_->LayOut(in, Text);
  std::vector<TLaidGlyph> out;
  for (const text::TPlacedGlyph& p : impl_->Placed)
    out.push_back({in.Slots[std::size_t(p.Slot)].Face->Name, p.Glyph, p.Character, int(p.X), p.Y});
  return out;
}

void TFontEngine::Expect(const std::vector<std::pair<std::string, TFontStyles>>& Fonts) {
  impl_->Faces.Expect(Fonts);
}

TFontEngineStats TFontEngine::Stats() const {
  TFontEngineStats s;
  s.Resolutions = impl_->Faces.Resolutions();
  s.FaceLoads = impl_->Faces.FaceLoads();
  s.GlyphRenders = impl_->Glyphs.Renders();
  s.CachedGlyphs = impl_->Glyphs.Count();
  s.GlyphCacheBytes = impl_->Glyphs.Bytes();
  s.FallbackSorts = impl_->Faces.FallbackSorts();
  s.ShapedTexts = impl_->Shaper.ShapedTexts();
  return s;
}

void TFontEngine::SetGlyphCacheLimit(std::size_t Bytes) {
  impl_->Glyphs.SetLimit(Bytes);
}

}  // namespace lyth
