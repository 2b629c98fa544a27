#include "lyth/platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lyth/platform/base/Limits.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/text/FontEngine.h"

namespace lyth {

void FillPixels(const TPixelView& v, const TRect& area, TColor rgb) {
  TRect r = IntersectRect(area, {0, 0, v.Width, v.Height});
  if (r.IsEmpty()) return;
  const std::uint8_t b = GetBValue(rgb), g = GetGValue(rgb), red = GetRValue(rgb);
  const std::size_t rowBytes = static_cast<std::size_t>(r.Width()) * v.PixelBytes;
  // A grey of a 24-bit view is one byte value throughout; otherwise fill one row and copy it.
  if (b == g && g == red && v.PixelBytes == 3) {
    for (int y = r.Top; y < r.Bottom; ++y) std::memset(v.At(r.Left, y), b, rowBytes);
    return;
  }
  std::uint8_t* first = v.At(r.Left, r.Top);
  std::uint8_t* p = first;
  for (int x = r.Left; x < r.Right; ++x, p += v.PixelBytes) {
    p[0] = b;
    p[1] = g;
    p[2] = red;
    if (v.PixelBytes == 4) p[3] = 0;
  }
  for (int y = r.Top + 1; y < r.Bottom; ++y) std::memcpy(v.At(r.Left, y), first, rowBytes);
}

// ---------------------------------------------------------------------------------------------
// TCanvas

namespace {

TFontRequest RequestOf(TFont& f) {
  return {f.Name(), f.Height(), f.Style()};
}

// The device-space rectangle that drawing may touch.
TRect WritableArea(HDC dc) {
  TSize e = dc->Extent();
  return IntersectRect(dc->ClipRect(), {0, 0, e.cx, e.cy});
}

// The part of a device rectangle, given in 64 bits so that far-out figures cannot overflow, that
// lies inside `clip`; empty when they do not meet.
TRect ClipTo(const TRect& clip, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
  l = std::max<std::int64_t>(l, clip.Left);
  t = std::max<std::int64_t>(t, clip.Top);
  r = std::min<std::int64_t>(r, clip.Right);
  b = std::min<std::int64_t>(b, clip.Bottom);
  if (l >= r || t >= b) return {};
  return {int(l), int(t), int(r), int(b)};
}

// The smallest n in [lo, hi] for which pred(n) holds, pred being false then true along the range;
// hi + 1 when it holds nowhere.
template <typename Pred>
std::uint64_t FirstWhere(std::uint64_t lo, std::uint64_t hi, Pred pred) {
  std::uint64_t end = hi + 1;
  while (lo < end) {
    const std::uint64_t mid = lo + (end - lo) / 2;
    if (pred(mid))
      end = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace

TCanvas::TCanvas() = default;
TCanvas::TCanvas(HDC dc) : dc_(dc) {}
TCanvas::~TCanvas() = default;

void TCanvas::FillRect(const TRect& r) {
  if (!dc_ || brush_.Style() == bsClear) return;
  const std::int64_t ox = dc_->Origin.X, oy = dc_->Origin.Y;
  TRect area = ClipTo(WritableArea(dc_), r.Left + ox, r.Top + oy, r.Right + ox, r.Bottom + oy);
  if (area.IsEmpty()) return;
  FillPixels(dc_->Surface(), area, ColorToRGB(brush_.Color()));
  dc_->Changed(area);
}

void TCanvas::MoveTo(int X, int Y) {
  penPos_ = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  const TPoint from = penPos_;
  penPos_ = {X, Y};
  if (!dc_ || pen_.Style() == psClear) return;
  const TRect clip = WritableArea(dc_);
  if (clip.IsEmpty()) return;

  // The line is Bresenham's walk from `from` towards (X, Y), the end point excluded. Along the
  // major axis (x when |dx| >= |dy|) point n lies n steps from the start; along the minor axis it
  // lies n * minor / major steps away, rounded to nearest with halves away from the start. The
  // points whose pen dot reaches the clip rectangle are therefore one run of n, found without
  // walking the rest of the line.
  const std::int64_t start[2] = {from.X, from.Y};
  const std::int64_t delta[2] = {std::int64_t(X) - from.X, std::int64_t(Y) - from.Y};
  const std::uint64_t len[2] = {std::uint64_t(std::abs(delta[0])),
                                std::uint64_t(std::abs(delta[1]))};
  const int major = len[0] >= len[1] ? 0 : 1, minor = 1 - major;
  const std::uint64_t steps = len[major];  // below 2^32
  if (steps == 0) return;
  auto minorSteps = [&](std::uint64_t n) {
    // floor((2 n minor + major) / (2 major)), split so that nothing exceeds 64 bits.
    const std::uint64_t p = n * len[minor];
    return p / steps + (2 * (p % steps) + steps) / (2 * steps);
  };

  // The pen dot of a point p covers p - half .. p - half + w - 1 on each axis (device: + origin).
  const std::int64_t w = pen_.Width(), half = (w - 1) / 2;
  const std::int64_t origin[2] = {dc_->Origin.X, dc_->Origin.Y};
  const std::int64_t clipLo[2] = {clip.Left, clip.Top}, clipHi[2] = {clip.Right, clip.Bottom};
  // The range of steps k from the start along axis a at which the dot meets the clip rectangle.
  auto reach = [&](int a, std::int64_t& kLo, std::int64_t& kHi) {
    const std::int64_t lo = clipLo[a] - origin[a] + half - w + 1 - start[a];
    const std::int64_t hi = clipHi[a] - 1 - origin[a] + half - start[a];
    if (delta[a] >= 0) {
      kLo = lo;
      kHi = hi;
    } else {
      kLo = -hi;
      kHi = -lo;
    }
  };
  std::int64_t majorLo, majorHi, minorLo, minorHi;
  reach(major, majorLo, majorHi);
  reach(minor, minorLo, minorHi);
  majorLo = std::max<std::int64_t>(majorLo, 0);
  majorHi = std::min<std::int64_t>(majorHi, std::int64_t(steps) - 1);
  if (majorLo > majorHi || minorHi < 0) return;
  const std::uint64_t lastN = std::uint64_t(majorHi);
  std::uint64_t n = std::uint64_t(majorLo);
  if (minorLo > 0)
    n = FirstWhere(n, lastN,
                   [&](std::uint64_t k) { return minorSteps(k) >= std::uint64_t(minorLo); });
  const std::uint64_t endN =
      FirstWhere(n, lastN, [&](std::uint64_t k) { return minorSteps(k) > std::uint64_t(minorHi); });

  TPixelView v = dc_->Surface();
  const TColor rgb = ColorToRGB(pen_.Color());
  const int sign[2] = {delta[0] >= 0 ? 1 : -1, delta[1] >= 0 ? 1 : -1};
  TRect touched;
  for (; n < endN; ++n) {
    std::int64_t p[2];
    p[major] = start[major] + sign[major] * std::int64_t(n);
    p[minor] = start[minor] + sign[minor] * std::int64_t(minorSteps(n));
    const std::int64_t l = p[0] + origin[0] - half, t = p[1] + origin[1] - half;
    TRect dot = ClipTo(clip, l, t, l + w, t + w);
    if (dot.IsEmpty()) continue;
    FillPixels(v, dot, rgb);
    touched = UnionRect(touched, dot);
  }
  if (!touched.IsEmpty()) dc_->Changed(touched);
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  if (!dc_) return;
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  const std::int64_t width = std::int64_t(X2) - X1, height = std::int64_t(Y2) - Y1;
  if (width < 1 || height < 1) return;
  // The figure covers columns X1..X2-1 and rows Y1..Y2-1; its corners are quarters of an
  // ellipse X3 x Y3 (at most the figure's size). A pixel belongs to it when its centre does.
  const double rx = double(std::clamp<std::int64_t>(X3, 0, width)) / 2.0;
  const double ry = double(std::clamp<std::int64_t>(Y3, 0, height)) / 2.0;
  struct Span {
    std::int64_t left = 1, right = 0;  // inclusive columns; right < left when empty
  };
  auto span = [&](std::int64_t i) {  // row i of the figure, counted from Y1
    Span s;
    if (i < 0 || i >= height) return s;
    const double py = double(Y1 + i) + 0.5;
    double dy = 0;
    if (py < Y1 + ry)
      dy = Y1 + ry - py;
    else if (py > Y2 - ry)
      dy = py - (Y2 - ry);
    const double dx = (ry > 0) ? rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry))) : rx;
    s.left = std::int64_t(std::ceil(X1 + rx - dx - 0.5));
    s.right = std::int64_t(std::floor(X2 - rx + dx - 0.5));
    return s;
  };

  const TRect clip = WritableArea(dc_);
  const std::int64_t ox = dc_->Origin.X, oy = dc_->Origin.Y;
  const TRect area = ClipTo(clip, X1 + ox, Y1 + oy, X2 + ox, Y2 + oy);
  if (area.IsEmpty()) return;
  TPixelView v = dc_->Surface();
  const bool fill = brush_.Style() != bsClear, outline = pen_.Style() != psClear;
  const TColor brushRgb = ColorToRGB(brush_.Color()), penRgb = ColorToRGB(pen_.Color());
  // Only the rows and columns inside the clip rectangle are looked at.
  const std::int64_t colLo = area.Left - ox, colHi = area.Right - 1 - ox;
  for (std::int64_t y = area.Top; y < area.Bottom; ++y) {
    const std::int64_t i = y - oy - Y1;
    const Span row = span(i);
    if (row.left > row.right) continue;
    auto run = [&](std::int64_t a, std::int64_t b, TColor rgb) {  // columns a..b inclusive
      a = std::max(a, colLo);
      b = std::min(b, colHi);
      if (a <= b) FillPixels(v, {int(a + ox), int(y), int(b + 1 + ox), int(y + 1)}, rgb);
    };
    // A pixel is outline when one of its four neighbours lies outside the figure, body otherwise:
    // the body of a row is what lies inside its own span less its ends and inside both
    // neighbouring spans.
    const Span above = span(i - 1), below = span(i + 1);
    std::int64_t bodyLo = row.left + 1, bodyHi = row.right - 1;
    if (above.left > above.right || below.left > below.right) {
      bodyHi = bodyLo - 1;
    } else {
      bodyLo = std::max({bodyLo, above.left, below.left});
      bodyHi = std::min({bodyHi, above.right, below.right});
    }
    const bool edgeDrawn = outline || fill;
    const TColor edgeRgb = outline ? penRgb : brushRgb;
    if (bodyLo > bodyHi) {
      if (edgeDrawn) run(row.left, row.right, edgeRgb);
      continue;
    }
    if (edgeDrawn) {
      run(row.left, bodyLo - 1, edgeRgb);
      run(bodyHi + 1, row.right, edgeRgb);
    }
    if (fill) run(bodyLo, bodyHi, brushRgb);
  }
  dc_->Changed(area);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  RoundRect(X1, Y1, X2, Y2, 0, 0);
}

TSize TCanvas::TextExtent(const std::string& Text) {
  return TFontEngine::Instance().Measure(RequestOf(font_), Text);
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  if (!dc_) return;
  TFontRequest req = RequestOf(font_);
  TSize ext = TFontEngine::Instance().Measure(req, Text);
  // Far-out positions: the text's box and the pen are worked out in 64 bits; what lies past the
  // int range is past every surface.
  const std::int64_t right = std::int64_t(X) + ext.cx, bottom = std::int64_t(Y) + ext.cy;
  if (brush_.Style() != bsClear) FillRect({X, Y, ClampToInt(right), ClampToInt(bottom)});
  TRect clip = WritableArea(dc_);
  const std::int64_t dx = std::int64_t(X) + dc_->Origin.X, dy = std::int64_t(Y) + dc_->Origin.Y;
  if (!clip.IsEmpty() && dx == ClampToInt(dx) && dy == ClampToInt(dy)) {
    TFontEngine::Instance().Draw(req, Text, dc_->Surface(), clip, int(dx), int(dy),
                                 ColorToRGB(font_.Color()));
    // Italic and bold glyphs may reach past the advance; report a generous area.
    TRect area = ClipTo(clip, dx - ext.cy, dy, dx + ext.cx + ext.cy, dy + ext.cy);
    if (!area.IsEmpty()) dc_->Changed(area);
  }
  penPos_ = {ClampToInt(right), Y};
}

void TCanvas::Draw(int X, int Y, const TBitmap* Graphic) {
  if (!dc_ || !Graphic || Graphic->Empty()) return;
  TBitmap converted;
  const TBitmap* src = Graphic;
  if (Graphic->PixelFormat() == pf8bit) {
    converted.Assign(Graphic);
    converted.SetPixelFormat(pf24bit);
    src = &converted;
  }
  TPixelView view{const_cast<Byte*>(src->ScanLine(0)), src->Width(), src->Height(),
                  src->RowStride(), src->BytesPerPixel()};
  TMemoryDC source(view);
  BitBlt(dc_, X, Y, src->Width(), src->Height(), &source, 0, 0, SRCCOPY);
}

TColor TCanvas::Pixel(int X, int Y) {
  if (!dc_) return clNone;
  TSize e = dc_->Extent();
  const std::int64_t x = std::int64_t(X) + dc_->Origin.X, y = std::int64_t(Y) + dc_->Origin.Y;
  TRect p = ClipTo({0, 0, e.cx, e.cy}, x, y, x + 1, y + 1);
  if (p.IsEmpty()) return clNone;
  std::uint8_t px[3];
  dc_->Read(p, {px, 1, 1, 3, 3});
  return RGB(px[2], px[1], px[0]);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (!dc_) return;
  const std::int64_t x = std::int64_t(X) + dc_->Origin.X, y = std::int64_t(Y) + dc_->Origin.Y;
  TRect p = ClipTo(WritableArea(dc_), x, y, x + 1, y + 1);
  if (p.IsEmpty()) return;
  FillPixels(dc_->Surface(), p, ColorToRGB(Color));
  dc_->Changed(p);
}

}  // namespace lyth
