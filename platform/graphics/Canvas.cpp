/*
 * Draws rectangles, lines, rounded figures, text and bitmaps on a device context in software. The
 * methods that write pixels themselves shift logical coordinates by the context's Origin, clip
 * them to WritableArea, write to its Surface and then report the touched rectangle through
 * Changed; Draw hands its copy to BitBlt instead. Solid colours end up in FillPixels, which clips
 * to the view once more and stores blue, green, red. Without a context nothing is drawn, though
 * MoveTo and LineTo still move the pen position.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/text/FontEngine.h"

namespace lyth {

void FillPixels(const TPixelView& v, const TRect& area, TColor rgb) {
  TRect r = IntersectRect(area, {0, 0, v.Width, v.Height});
  // From here on the area has at least one pixel, so the addresses taken below lie inside the
  // view.
  if (r.IsEmpty()) return;
  const std::uint8_t b = GetBValue(rgb), g = GetGValue(rgb), red = GetRValue(rgb);
  const std::size_t rowBytes = static_cast<std::size_t>(r.Width()) * v.PixelBytes;
  // A grey of a 24-bit view is one byte value throughout; otherwise fill one row and copy it.
  if (b == g && g == red && v.PixelBytes == 3) {
    // Goes row by row, since only the area's own part of each row may change.
    for (int y = r.Top; y < r.Bottom; ++y) std::memset(v.At(r.Left, y), b, rowBytes);
    return;
  }
  std::uint8_t* first = v.At(r.Left, r.Top);
  std::uint8_t* p = first;
  for (int x = r.Left; x < r.Right; ++x, p += v.PixelBytes) {
    p[0] = b;
    p[1] = g;
    p[2] = red;
    // The fourth byte is cleared, not kept, whatever was there before.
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
  // ClipRect is cut to the extent of the context, so the areas passed to Changed stay inside it as
  // well.
  TSize e = dc->Extent();
  return IntersectRect(dc->ClipRect(), {0, 0, e.cx, e.cy});
}

}  // namespace

TCanvas::TCanvas() = default;
TCanvas::TCanvas(HDC dc) : dc_(dc) {}
TCanvas::~TCanvas() = default;

void TCanvas::FillSpan(const TPixelView& v, const TRect& clip, int y, int x0, int x1, TColor rgb) {
  // Takes device coordinates with x1 excluded. It doesn't call Changed; RoundRect does that once
  // for the whole figure.
  FillPixels(v, IntersectRect(clip, {x0, y, x1, y + 1}), rgb);
}

void TCanvas::FillRect(const TRect& r) {
  if (!dc_ || brush_.Style() == bsClear) return;
  TRect clip = WritableArea(dc_);
  TRect area = IntersectRect(r.Offset(dc_->Origin.X, dc_->Origin.Y), clip);
  if (area.IsEmpty()) return;
  FillPixels(dc_->Surface(), area, ColorToRGB(brush_.Color()));
  dc_->Changed(area);
}

void TCanvas::MoveTo(int X, int Y) {
  penPos_ = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  TPoint from = penPos_;
  // Moved before the early returns, so a chain of LineTo calls stays connected even when a segment
  // isn't drawn.
  penPos_ = {X, Y};
  if (!dc_ || pen_.Style() == psClear) return;
  TRect clip = WritableArea(dc_);
  if (clip.IsEmpty()) return;
  TPixelView v = dc_->Surface();
  const TColor rgb = ColorToRGB(pen_.Color());
  const int w = pen_.Width();
  const int ox = dc_->Origin.X, oy = dc_->Origin.Y;
  TRect touched;
  auto plot = [&](int x, int y) {
    // A wide pen stamps a w x w square at each point: w = 3 covers x - 1 to x + 1, w = 2 covers x
    // and x + 1.
    TRect dot{x + ox - (w - 1) / 2, y + oy - (w - 1) / 2, 0, 0};
    dot.Right = dot.Left + w;
    dot.Bottom = dot.Top + w;
    dot = IntersectRect(dot, clip);
    if (dot.IsEmpty()) return;
    FillPixels(v, dot, rgb);
    touched = UnionRect(touched, dot);
  };
  // Bresenham from `from` towards (X, Y), the end point excluded.
  long long x0 = from.X, y0 = from.Y;
  // 64-bit values keep the difference of two far apart int coordinates from overflowing. dy is
  // kept negative.
  const long long dx = std::llabs(X - x0), dy = -std::llabs(Y - y0);
  const int sx = x0 < X ? 1 : -1, sy = y0 < Y ? 1 : -1;
  long long err = dx + dy;
  while (!(x0 == X && y0 == Y)) {
    plot(int(x0), int(y0));
    // Both tests use the error from before the step, so one pass can move in x and y. From (0, 0)
    // to (4, 2) it starts with err = 2 and plots (0, 0), (1, 1), (2, 1) and (3, 2).
    long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  if (!touched.IsEmpty()) dc_->Changed(touched);
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  if (!dc_) return;
  // The corners may come in either order.
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  if (X2 - X1 < 1 || Y2 - Y1 < 1) return;
  // The figure covers columns X1..X2-1 and rows Y1..Y2-1; its corners are quarters of an
  // ellipse X3 x Y3 (at most the figure's size). A pixel belongs to it when its centre does.
  const double rx = std::clamp(X3, 0, X2 - X1) / 2.0;
  const double ry = std::clamp(Y3, 0, Y2 - Y1) / 2.0;
  const int rows = Y2 - Y1;
  std::vector<int> left(rows), right(rows);  // inclusive span per row, right < left when empty
  for (int i = 0; i < rows; ++i) {
    // dy is how far the row's centre lies inside a corner zone; it stays 0 in the straight middle
    // part.
    double py = Y1 + i + 0.5, dy = 0;
    if (py < Y1 + ry)
      dy = Y1 + ry - py;
    else if (py > Y2 - ry)
      dy = py - (Y2 - ry);
    // Half the width of the ellipse at that height. The ry test avoids a division by zero, and max
    // keeps rounding from giving sqrt a negative number.
    double dx = (ry > 0) ? rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry))) : rx;
    // First and last pixel whose centre is inside. For a 10 x 10 circle, row 0 has dy = 4.5 and dx
    // = 2.18, which gives columns 3 to 6.
    left[i] = int(std::ceil(X1 + rx - dx - 0.5));
    right[i] = int(std::floor(X2 - rx + dx - 0.5));
  }
  TRect clip = WritableArea(dc_);
  TPixelView v = dc_->Surface();
  const int ox = dc_->Origin.X, oy = dc_->Origin.Y;
  const bool fill = brush_.Style() != bsClear, outline = pen_.Style() != psClear;
  const TColor brushRgb = ColorToRGB(brush_.Color()), penRgb = ColorToRGB(pen_.Color());
  auto inside = [&](int x, int i) { return i >= 0 && i < rows && x >= left[i] && x <= right[i]; };
  for (int i = 0; i < rows; ++i) {
    const int y = Y1 + i;
    // Runs of outline pixels and of body pixels, each filled at once.
    for (int x = left[i]; x <= right[i];) {
      auto edge = [&](int px) {
        // A pixel is on the edge when one of its four direct neighbours is outside the figure.
        return !inside(px - 1, i) || !inside(px + 1, i) || !inside(px, i - 1) || !inside(px, i + 1);
      };
      const bool onEdge = edge(x);
      int end = x + 1;
      while (end <= right[i] && edge(end) == onEdge) ++end;
      // Under a clear pen the edge pixels fall through to the brush, so the body then reaches the
      // rim.
      if (onEdge && outline)
        FillSpan(v, clip, y + oy, x + ox, end + ox, penRgb);
      else if (fill)
        FillSpan(v, clip, y + oy, x + ox, end + ox, brushRgb);
      x = end;
    }
  }
  TRect area = IntersectRect(TRect{X1, Y1, X2, Y2}.Offset(ox, oy), clip);
  if (!area.IsEmpty()) dc_->Changed(area);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  // With both radii 0 each row spans X1 to X2 - 1.
  RoundRect(X1, Y1, X2, Y2, 0, 0);
}

TSize TCanvas::TextExtent(const std::string& Text) {
  return TFontEngine::Instance().Measure(RequestOf(font_), Text);
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  if (!dc_) return;
  TFontRequest req = RequestOf(font_);
  TSize ext = TFontEngine::Instance().Measure(req, Text);
  // FillRect adds the Origin itself, so it gets logical coordinates; the engine below gets the
  // shifted dx and dy.
  if (brush_.Style() != bsClear) FillRect({X, Y, X + ext.cx, Y + ext.cy});
  TRect clip = WritableArea(dc_);
  const int dx = X + dc_->Origin.X, dy = Y + dc_->Origin.Y;
  if (!clip.IsEmpty()) {
    TFontEngine::Instance().Draw(req, Text, dc_->Surface(), clip, dx, dy,
                                 ColorToRGB(font_.Color()));
    // Italic and bold glyphs may reach past the advance; report a generous area.
    TRect area = IntersectRect({dx - ext.cy, dy, dx + ext.cx + ext.cy, dy + ext.cy}, clip);
    if (!area.IsEmpty()) dc_->Changed(area);
  }
  // The position moves past the text even when all of it was clipped away.
  penPos_ = {X + ext.cx, Y};
}

void TCanvas::Draw(int X, int Y, const TBitmap* Graphic) {
  if (!dc_ || !Graphic || Graphic->Empty()) return;
  TBitmap converted;
  const TBitmap* src = Graphic;
  // Palette indexes are turned into colours in a copy, leaving Graphic unchanged. The copy is
  // declared outside this block because the view below points into its pixels.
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
  TPoint p{X + dc_->Origin.X, Y + dc_->Origin.Y};
  // Reading is limited by the extent only, not by ClipRect, unlike SetPixel.
  if (!TRect{0, 0, e.cx, e.cy}.Contains(p)) return clNone;
  std::uint8_t px[3];
  // Reads into a one-pixel view of three bytes; they arrive as blue, green, red, hence the
  // reversed indexes below.
  dc_->Read({p.X, p.Y, p.X + 1, p.Y + 1}, {px, 1, 1, 3, 3});
  return RGB(px[2], px[1], px[0]);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (!dc_) return;
  TPoint p{X + dc_->Origin.X, Y + dc_->Origin.Y};
  if (!WritableArea(dc_).Contains(p)) return;
  FillPixels(dc_->Surface(), {p.X, p.Y, p.X + 1, p.Y + 1}, ColorToRGB(Color));
  dc_->Changed({p.X, p.Y, p.X + 1, p.Y + 1});
}

}  // namespace lyth
