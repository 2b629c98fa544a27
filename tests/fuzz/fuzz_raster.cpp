// Fuzz target: the raster routines against scalar references written from their descriptions.
// Each input picks one routine and its arguments: map and canvas sizes from 0, regions, offsets
// and clips reaching past the edges (and, now and then, as large as their types allow), canvases
// of 3 or 4 bytes a pixel, canvases over the maps' own pixels, the same bitmap for both maps or
// for source and destination; and the panel's face, made with them, against the whole drawing
// its description gives, at sizes past the bands it is worked out in. Any difference from the
// reference aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "lyth/controls/LythPanel.h"
#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/raster/LythFilters.h"
#include "lyth/raster/LythGraphics.h"

namespace lyth {
namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_raster: %s differs from the reference\n", what);
  std::abort();
}

// The bytes of every row as the bitmap holds them (padding excluded).
std::vector<Byte> Rows(const TBitmap& b) {
  std::vector<Byte> out;
  const std::size_t used = std::size_t(b.Width()) * b.BytesPerPixel();
  for (int y = 0; y < b.Height(); ++y) out.insert(out.end(), b.ScanLine(y), b.ScanLine(y) + used);
  return out;
}

// A small picture of fuzzed bytes: 0..MaxSide a side, pf24bit, or pf32bit / pf8bit when allowed.
void MakeBitmap(FuzzedDataProvider& in, TBitmap& b, int MaxSide, bool AnyFormat) {
  const int w = in.ConsumeIntegralInRange(0, MaxSide), h = in.ConsumeIntegralInRange(0, MaxSide);
  TPixelFormat format = pf24bit;
  if (AnyFormat) format = in.PickValueInArray({pf24bit, pf24bit, pf32bit, pf8bit});
  b.SetPixelFormat(format);
  b.SetSize(w, h);
  if (format == pf8bit)
    for (auto& q : b.Palette())
      q = {in.ConsumeIntegral<Byte>(), in.ConsumeIntegral<Byte>(), in.ConsumeIntegral<Byte>(), 0};
  const std::size_t used = std::size_t(w) * b.BytesPerPixel();
  for (int y = 0; y < h; ++y) {
    Byte* row = b.ScanLine(y);
    for (std::size_t i = 0; i < used; ++i) row[i] = in.ConsumeIntegral<Byte>();
  }
}

// A 16-bit argument: mostly near the maps, sometimes anything.
Word SmallOrAny(FuzzedDataProvider& in, int Near) {
  if (in.ConsumeIntegralInRange(0, 15) == 0) return in.ConsumeIntegral<Word>();
  return Word(in.ConsumeIntegralInRange(0, Near));
}
// An int argument: mostly between Lo and Hi (either order), sometimes anything.
int IntNear(FuzzedDataProvider& in, int Lo, int Hi) {
  if (in.ConsumeIntegralInRange(0, 31) == 0) return in.ConsumeIntegral<int>();
  return in.ConsumeIntegralInRange(std::min(Lo, Hi), std::max(Lo, Hi));
}

// Pixels of a picture in a plain array, for the references.
struct TPlain {
  int Width = 0, Height = 0, Bytes = 3;
  std::vector<Byte> Bits;
  Byte* At(int x, int y) { return &Bits[(std::size_t(y) * Width + x) * Bytes]; }
  bool Inside(std::int64_t x, std::int64_t y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height;
  }
};
TPlain PlainOf(const TPixelView& v) {
  TPlain p{v.Width, v.Height, v.PixelBytes, {}};
  for (int y = 0; y < v.Height; ++y)
    p.Bits.insert(p.Bits.end(), v.Row(y), v.Row(y) + std::size_t(v.Width) * v.PixelBytes);
  return p;
}
// The map as BlendMaps reads it: converted to pf24bit.
TPlain Plain24(const TBitmap& b) {
  TBitmap copy;
  copy.Assign(&b);
  copy.SetPixelFormat(pf24bit);
  TPlain p{copy.Width(), copy.Height(), 3, Rows(copy)};
  return p;
}

// --- BlendMaps --------------------------------------------------------------------------------

enum TCanvasKind {
  ckBitmap,   // a bitmap's own canvas
  ckMemory3,  // pixels in memory, 3 or 4 bytes a pixel, with an origin and a clip
  ckMemory4,
  ckScreenlike,    // the same, read through Read as the screen is
  ckOverSource,    // the colour map's own pixels from some row and column on
  ckOverAlpha,     // the grey map's own pixels
  ckSourceCanvas,  // the colour map's canvas
};

// Pixels in memory that a block copy must read through Read, as the screen's.
class TScreenlikeDC : public TMemoryDC {
 public:
  using TMemoryDC::TMemoryDC;
  bool ReadsOwnSurface() override { return false; }
};

void FuzzBlendMaps(FuzzedDataProvider& in) {
  const auto kind = TCanvasKind(in.ConsumeIntegralInRange(0, 6));
  const bool aliased = kind == ckOverSource || kind == ckOverAlpha || kind == ckSourceCanvas;
  TBitmap source, alpha, canvasBitmap;
  // Maps the canvas lies over stay pf24bit: converting them would move their pixels.
  MakeBitmap(in, source, 40, !aliased);
  const bool sameMaps = kind != ckOverAlpha && in.ConsumeIntegralInRange(0, 7) == 0;
  MakeBitmap(in, alpha, 40, !aliased);
  TBitmap* alphaMap = sameMaps ? &source : &alpha;

  const Word width = SmallOrAny(in, 48), height = SmallOrAny(in, 48);
  const Word sourceX = SmallOrAny(in, source.Width() + 2), sourceY = SmallOrAny(in, 44);
  const Word alphaX = SmallOrAny(in, alphaMap->Width() + 2), alphaY = SmallOrAny(in, 44);
  const int x = IntNear(in, -52, 52), y = IntNear(in, -52, 52);

  std::vector<Byte> memory;
  std::unique_ptr<TMemoryDC> dc;
  std::unique_ptr<TCanvas> ownCanvas;
  TCanvas* canvas = nullptr;
  TPixelView surface;
  switch (kind) {
    case ckBitmap:
      MakeBitmap(in, canvasBitmap, 48, false);
      canvas = canvasBitmap.Canvas();
      surface = canvasBitmap.Pixels();
      break;
    case ckSourceCanvas:
      canvas = source.Canvas();
      surface = source.Pixels();
      break;
    case ckOverSource:
    case ckOverAlpha:
    case ckMemory3:
    case ckMemory4:
    case ckScreenlike: {
      if (kind == ckOverSource || kind == ckOverAlpha) {
        const TPixelView all = (kind == ckOverSource ? source : alpha).Pixels();
        if (!all.Bits) return;
        const int left = in.ConsumeIntegralInRange(0, all.Width - 1);
        const int top = in.ConsumeIntegralInRange(0, all.Height - 1);
        surface = {all.At(left, top), all.Width - left, all.Height - top, all.Stride, 3};
      } else {
        const int bytes = kind == ckMemory4 ? 4 : 3;
        const int w = in.ConsumeIntegralInRange(0, 48), h = in.ConsumeIntegralInRange(0, 48);
        memory.resize(std::size_t(w) * h * bytes);
        for (Byte& b : memory) b = in.ConsumeIntegral<Byte>();
        surface = {memory.empty() ? nullptr : memory.data(), w, h, std::ptrdiff_t(w) * bytes,
                   bytes};
      }
      dc = kind == ckScreenlike ? std::make_unique<TScreenlikeDC>(surface)
                                : std::make_unique<TMemoryDC>(surface);
      if (in.ConsumeBool()) {
        const int l = IntNear(in, -6, surface.Width + 2), t = IntNear(in, -6, surface.Height + 2);
        dc->SetClipRect(
            {l, t, IntNear(in, l, surface.Width + 6), IntNear(in, t, surface.Height + 6)});
      }
      ownCanvas = std::make_unique<TCanvas>(dc.get());
      canvas = ownCanvas.get();
      break;
    }
  }
  TDeviceContext* context = canvas->Handle();
  context->Origin = {IntNear(in, -8, 8), IntNear(in, -8, 8)};

  // The reference, from the description: the canvas region (device coordinates Origin + (X, Y))
  // is read into a temporary, blended where it lies inside both maps and written back where it
  // lies inside the surface and the clip; a written-back pixel of four bytes gets 0 as its fourth.
  const TPlain s = Plain24(source), a = Plain24(*alphaMap);
  TPlain expected = PlainOf(surface);
  const TRect clip = IntersectRect(context->ClipRect(), {0, 0, surface.Width, surface.Height});
  const std::int64_t ox = std::int64_t(context->Origin.X) + x;
  const std::int64_t oy = std::int64_t(context->Origin.Y) + y;
  for (int dy = clip.Top; dy < clip.Bottom; ++dy)
    for (int dx = clip.Left; dx < clip.Right; ++dx) {
      const std::int64_t i = dx - ox, j = dy - oy;
      if (i < 0 || j < 0 || i >= width || j >= height) continue;
      Byte* d = expected.At(dx, dy);
      if (s.Inside(sourceX + i, sourceY + j) && a.Inside(alphaX + i, alphaY + j)) {
        const Byte* sp = &s.Bits[(std::size_t(sourceY + j) * s.Width + sourceX + i) * 3];
        const Byte* ap = &a.Bits[(std::size_t(alphaY + j) * a.Width + alphaX + i) * 3];
        for (int k = 0; k < 3; ++k) d[k] = Byte((sp[k] * ap[k] + (255 - ap[k]) * d[k]) >> 8);
      }
      if (expected.Bytes == 4) d[3] = 0;
    }

  BlendMaps(&source, sourceX, sourceY, width, height, alphaMap, alphaX, alphaY, canvas, x, y);
  Check(PlainOf(surface).Bits == expected.Bits, "BlendMaps");
}

// --- the row blends -----------------------------------------------------------------------------

void FuzzBlendRows(FuzzedDataProvider& in) {
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 300);
  const int offset = in.ConsumeIntegralInRange(0, 31), rows = in.ConsumeIntegralInRange(1, 4);
  const std::ptrdiff_t stride = std::ptrdiff_t(count) + in.ConsumeIntegralInRange(0, 17);
  std::vector<Byte> dest(offset + stride * rows), source(dest.size()), alpha(dest.size());
  for (auto* v : {&dest, &source, &alpha})
    for (Byte& b : *v) b = in.ConsumeIntegral<Byte>();
  std::vector<Byte> expected = dest;
  for (int r = 0; r < rows; ++r)
    detail::BlendRowScalar(expected.data() + offset + r * stride,
                           source.data() + offset + r * stride, alpha.data() + offset + r * stride,
                           count);
  for (const detail::TBlendRowImpl& impl : detail::BlendRowImpls()) {
    std::vector<Byte> byRows = dest, byBlock = dest;
    for (int r = 0; r < rows; ++r)
      impl.Row(byRows.data() + offset + r * stride, source.data() + offset + r * stride,
               alpha.data() + offset + r * stride, count);
    impl.Block({byBlock.data() + offset, stride, source.data() + offset, stride,
                alpha.data() + offset, stride, count, rows});
    Check(byRows == expected, impl.Name);
    Check(byBlock == expected, impl.Name);
  }
  // The scalar reference itself, as the formula reads.
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned d = dest[offset + i], s = source[offset + i], a = alpha[offset + i];
    Check(expected[offset + i] == Byte((s * a + (255 - a) * d) >> 8), "BlendRowScalar");
  }
}

// --- filters ------------------------------------------------------------------------------------

// One BlurPass over Bytes-byte pixels, step by step as described: in place, rows top to bottom,
// columns left to right, edge samples falling back to the pixel's own row or column.
void BlurReference(TPlain& p, int d) {
  if (d <= 0) return;
  for (int r = 0; r < p.Height; ++r) {
    const int up = r - d < 0 ? r : r - d;
    const int down = d >= p.Height - r ? r : r + d;
    for (int c = 0; c < p.Width; ++c) {
      const int left = c - d < 0 ? c : c - d;
      const int right = d >= p.Width - c ? c : c + d;
      unsigned sums[4] = {};
      for (int k = 0; k < p.Bytes; ++k)
        sums[k] = unsigned(p.At(left, up)[k]) + p.At(left, down)[k] + p.At(right, up)[k] +
                  p.At(right, down)[k];
      for (int k = 0; k < p.Bytes; ++k) p.At(c, r)[k] = Byte(sums[k] >> 2);
    }
  }
}

TPlain PlainOf(TBitmap& b) {
  TPlain p{b.Width(), b.Height(), b.BytesPerPixel(), Rows(b)};
  return p;
}

void FuzzBlur(FuzzedDataProvider& in) {
  TBitmap b;
  MakeBitmap(in, b, 40, false);
  if (in.ConsumeBool()) b.SetPixelFormat(pf32bit);
  TPlain expected = PlainOf(b);
  if (in.ConsumeBool()) {
    const int times = in.ConsumeIntegralInRange(-2, 4);
    for (int i = 0; i < times; ++i) BlurReference(expected, 1);
    BlurBitmap(&b, times);
  } else {
    const int distance = IntNear(in, -2, 45);
    BlurReference(expected, distance);
    BlurPass(&b, distance);
  }
  Check(Rows(b) == expected.Bits, "BlurPass");

  // A grey plane with a stride of its own.
  const int w = in.ConsumeIntegralInRange(0, 40), h = in.ConsumeIntegralInRange(0, 40);
  const int stride = w + in.ConsumeIntegralInRange(0, 9);
  std::vector<Byte> plane(std::size_t(stride) * h);
  for (Byte& v : plane) v = in.ConsumeIntegral<Byte>();
  TPlain grey{w, h, 1, {}};
  for (int y = 0; y < h; ++y)
    grey.Bits.insert(grey.Bits.end(), plane.begin() + std::ptrdiff_t(y) * stride,
                     plane.begin() + std::ptrdiff_t(y) * stride + w);
  const int distance = IntNear(in, -2, 45);
  BlurReference(grey, distance);
  detail::BlurPassBlock(plane.empty() ? nullptr : plane.data(), w, h, stride, 1, distance);
  for (int y = 0; y < h; ++y)
    Check(std::equal(plane.begin() + std::ptrdiff_t(y) * stride,
                     plane.begin() + std::ptrdiff_t(y) * stride + w,
                     grey.Bits.begin() + std::ptrdiff_t(y) * w),
          "BlurPassBlock");
}

void FuzzSmoothRect(FuzzedDataProvider& in) {
  TBitmap b;
  MakeBitmap(in, b, 40, true);
  int x1 = IntNear(in, -4, 44), y1 = IntNear(in, -4, 44), x2 = IntNear(in, -4, 44),
      y2 = IntNear(in, -4, 44);
  TPlain p = Plain24(b);
  SmoothRect(&b, x1, y1, x2, y2);
  if (x2 < x1) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(1, x1);
  y1 = std::max(1, y1);
  x2 = std::min(p.Width - 2, x2);
  y2 = std::min(p.Height - 2, y2);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      for (int k = 0; k < 3; ++k)
        p.At(x, y)[k] = Byte(
            (p.At(x, y - 1)[k] + p.At(x, y + 1)[k] + p.At(x - 1, y)[k] + p.At(x + 1, y)[k]) >> 2);
  Check(b.PixelFormat() == pf24bit && Rows(b) == p.Bits, "SmoothRect");
}

void FuzzHalve(FuzzedDataProvider& in) {
  TBitmap source, dest;
  MakeBitmap(in, source, 41, true);
  const bool same = in.ConsumeBool();
  if (!same) MakeBitmap(in, dest, 8, true);
  TPlain s = Plain24(source);
  TPlain expected{s.Width / 2, s.Height / 2, 3, {}};
  expected.Bits.resize(std::size_t(expected.Width) * expected.Height * 3);
  for (int y = 0; y < expected.Height; ++y)
    for (int x = 0; x < expected.Width; ++x)
      for (int k = 0; k < 3; ++k)
        expected.At(x, y)[k] = Byte((s.At(2 * x, 2 * y)[k] + s.At(2 * x + 1, 2 * y)[k] +
                                     s.At(2 * x, 2 * y + 1)[k] + s.At(2 * x + 1, 2 * y + 1)[k]) >>
                                    2);
  TBitmap* target = same ? &source : &dest;
  HalveBitmap(&source, target);
  Check(target->PixelFormat() == pf24bit && target->Width() == expected.Width &&
            target->Height() == expected.Height && Rows(*target) == expected.Bits,
        "HalveBitmap");
}

void FuzzExpandGrey(FuzzedDataProvider& in) {
  const std::vector<Byte> grey = in.ConsumeBytes<Byte>(in.ConsumeIntegralInRange(0, 200));
  const int offset = in.ConsumeIntegralInRange(0, 15);
  std::vector<Byte> out(offset + grey.size() * 3 + 16, 0xA5), expected = out;
  for (std::size_t i = 0; i < grey.size(); ++i)
    for (int k = 0; k < 3; ++k) expected[offset + 3 * i + k] = grey[i];
  detail::ExpandGrey(grey.data(), out.data() + offset, grey.size());
  Check(out == expected, "ExpandGrey");
}

// The panel's face against the whole drawing its description gives: the tile repeated from the
// top-left corner (the button face without one), then the rings of the bevel drawn on a colour
// map and a grey map of the panel's size, BevelWidth div 2 smoothing rounds on the two squares
// where the light sides meet the dark ones, and the colour map blended through the grey one. The
// sizes reach past the bands of rows the panel works a thin bevel out in, the bevels past half
// the panel (where the rings meet) and past its sides.
void FuzzPanelFace(FuzzedDataProvider& in) {
  // Large panels (many bands) with few rings or rings near half the panel only: the reference's
  // smoothing of squares as wide as the bevel is what takes the time.
  const bool large = in.ConsumeIntegralInRange(0, 7) == 0;
  const int maxSide = large ? 300 : 100;
  const int w = in.ConsumeIntegralInRange(1, maxSide), h = in.ConsumeIntegralInRange(1, maxSide);
  const int half = std::min(w, h) / 2;
  int bevel = 0;
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      bevel = in.ConsumeIntegralInRange(0, 8);
      break;
    case 1:
      bevel = std::max(0, std::min(large ? 40 : half + 2, half + in.ConsumeIntegralInRange(-2, 2)));
      break;
    default:
      bevel = in.ConsumeIntegralInRange(0, large ? 8 : std::max(w, h) + 4);
      break;
  }
  TBitmap tile;
  MakeBitmap(in, tile, 12, false);

  TLythPanel panel(nullptr);
  panel.SetBounds(0, 0, w, h);
  panel.SetTexture(&tile);
  panel.SetBevelWidth(bevel);  // the face is made again at the panel's size

  TBitmap expected, colour, alpha;
  expected.SetSize(w, h);
  if (tile.Width() > 0 && tile.Height() > 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        std::memcpy(expected.ScanLine(y) + std::size_t(x) * 3,
                    tile.ScanLine(y % tile.Height()) + std::size_t(x % tile.Width()) * 3, 3);
  } else {
    FillBitmap(&expected, clBtnFace);
  }
  if (bevel > 0) {
    colour.SetSize(w, h);
    alpha.SetSize(w, h);
    for (int e = 0; e < bevel; ++e) {
      const Byte g = Byte(255 - int(std::int64_t(e) * 256 / bevel));
      panel.DrawFrame(&colour, e, e, w - e - 1, h - e - 1, clWhite, clBlack);
      panel.DrawFrame(&alpha, e, e, w - e - 1, h - e - 1, RGB(g, g, g), RGB(g, g, g));
    }
    for (int i = 0; i < bevel / 2; ++i) {
      SmoothRect(&colour, w - bevel, 0, w - 1, bevel - 1);
      SmoothRect(&colour, 0, h - bevel, bevel - 1, h - 1);
    }
    BlendMaps(&colour, 0, 0, Word(w), Word(h), &alpha, 0, 0, expected.Canvas(), 0, 0);
  }
  Check(Rows(*panel.Buffer()) == Rows(expected), "the panel's face");
}

void FuzzOpacity(FuzzedDataProvider& in) {
  const TOpacity value = in.ConsumeIntegral<Byte>();
  const Byte grey = Byte(value * 255 / 100);
  Check(PercentToByte(value) == grey && OpacityToGray(value) == RGB(grey, grey, grey),
        "PercentToByte");
}

}  // namespace
}  // namespace lyth

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lyth::SetBackend(std::make_unique<lyth::THeadlessBackend>());  // for the panel
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  FuzzedDataProvider in(Data, Size);
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
      lyth::FuzzBlendMaps(in);
      break;
    case 1:
      lyth::FuzzBlendRows(in);
      break;
    case 2:
      lyth::FuzzBlur(in);
      break;
    case 3:
      lyth::FuzzSmoothRect(in);
      break;
    case 4:
      lyth::FuzzHalve(in);
      break;
    case 5:
      lyth::FuzzExpandGrey(in);
      break;
    case 6:
      lyth::FuzzPanelFace(in);
      break;
    default:
      lyth::FuzzOpacity(in);
      break;
  }
  return 0;
}
