/*
 * Implements the drawing objects: fonts, brushes and pens that report changes, a canvas that draws
 * with them, and a bitmap that stores, converts, loads and saves pixels. Canvas drawing shifts
 * logical coordinates by the context's Origin, cuts them to the writable area, writes into Surface
 * and then reports the touched area through Changed. A bitmap's canvas draws through the bitmap's
 * own context, which turns an 8-bit bitmap into a 24-bit one before giving out its pixels. Bitmap
 * operations that replace the contents finish by calling OnChange.
 */
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/Resources.h"
#include "platform/text/FontEngine.h"

namespace lyth {

namespace {
// Exists for its address, which serves as the module handle. LoadFromResourceName ignores the
// handle it is given.
const int kModuleAnchor = 0;
}
const HINSTANCE HInstance = &kModuleAnchor;

// Bytes are written in blue, green, red order and rgb is split up as it stands, so callers in this
// code pass colours through ColorToRGB first. The area is cut to the view, so parts outside it are
// harmless.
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
// TFont, TBrush, TPen

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::Assign(const TPersistent* Source) {
  auto* f = dynamic_cast<const TFont*>(Source);
  if (!f) return TPersistent::Assign(Source);
  if (f == this) return;
  // OnChange is not compared or copied: each font keeps its own listener, which hears once about
  // the whole assignment.
  bool same = color_ == f->color_ && height_ == f->height_ && name_ == f->name_ &&
              style_ == f->style_ && charset_ == f->charset_;
  if (same) return;
  color_ = f->color_;
  height_ = f->height_;
  name_ = f->name_;
  style_ = f->style_;
  charset_ = f->charset_;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Changed();
}
void TFont::SetHeight(int Value) {
  if (Value == height_) return;
  height_ = Value;
  Changed();
}
int TFont::Size() const {
  return -height_ * 72 / 96;
}
void TFont::SetSize(int Value) {
  // Adding 36, half of 72, rounds a positive size to the nearest pixel height: size 8 gives -804 /
  // 72 = -11. The result is negative because it is a character height.
  SetHeight(-(Value * 96 + 36) / 72);
}
void TFont::SetName(const std::string& Value) {
  if (Value == name_) return;
  name_ = Value;
  Changed();
}
void TFont::SetStyle(TFontStyles Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed();
}
void TFont::SetCharset(TFontCharset Value) {
  if (Value == charset_) return;
  charset_ = Value;
  Changed();
}

// Notifies even when the source holds equal values, unlike the setters below.
void TBrush::Assign(const TPersistent* Source) {
  auto* b = dynamic_cast<const TBrush*>(Source);
  if (!b) return TPersistent::Assign(Source);
  color_ = b->color_;
  style_ = b->style_;
  if (OnChange) OnChange(this);
}
void TBrush::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  if (OnChange) OnChange(this);
}
void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  if (OnChange) OnChange(this);
}

void TPen::Assign(const TPersistent* Source) {
  auto* p = dynamic_cast<const TPen*>(Source);
  if (!p) return TPersistent::Assign(Source);
  color_ = p->color_;
  style_ = p->style_;
  width_ = p->width_;
  if (OnChange) OnChange(this);
}
void TPen::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  if (OnChange) OnChange(this);
}
void TPen::SetStyle(TPenStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  if (OnChange) OnChange(this);
}
void TPen::SetWidth(int Value) {
  // Clamping before the comparison means that SetWidth(0) on a pen of width 1 is no change and
  // sends no notification. LineTo relies on a width of at least 1.
  Value = std::max(1, Value);
  if (Value == width_) return;
  width_ = Value;
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TCanvas

namespace {

// Colour is not part of the request; TextOut passes it separately when drawing.
TFontRequest RequestOf(TFont& f) {
  return {f.Name(), f.Height(), f.Style()};
}

// The device-space rectangle that drawing may touch.
TRect WritableArea(HDC dc) {
  // The clip rectangle may be larger than the surface, so it is cut to Extent before pixel
  // addresses are computed from it.
  TSize e = dc->Extent();
  return IntersectRect(dc->ClipRect(), {0, 0, e.cx, e.cy});
}

}  // namespace

TCanvas::TCanvas() = default;
TCanvas::TCanvas(HDC dc) : dc_(dc) {}
TCanvas::~TCanvas() = default;

// Takes device coordinates; x1 is excluded, so x0 == x1 draws nothing.
void TCanvas::FillSpan(const TPixelView& v, const TRect& clip, int y, int x0, int x1, TColor rgb) {
  FillPixels(v, IntersectRect(clip, {x0, y, x1, y + 1}), rgb);
}

void TCanvas::FillRect(const TRect& r) {
  if (!dc_ || brush_.Style() == bsClear) return;
  TRect clip = WritableArea(dc_);
  TRect area = IntersectRect(r.Offset(dc_->Origin.X, dc_->Origin.Y), clip);
  // Leaving before Surface matters for the screen context, where that call copies the whole
  // screen.
  if (area.IsEmpty()) return;
  FillPixels(dc_->Surface(), area, ColorToRGB(brush_.Color()));
  dc_->Changed(area);
}

void TCanvas::MoveTo(int X, int Y) {
  penPos_ = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  TPoint from = penPos_;
  // The pen moves before the early returns, so a chain of LineTo calls keeps its position even
  // when nothing can be drawn.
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
    // The pen is a w x w square around the point. Width 3 covers x - 1 to x + 1; an even width has
    // its extra pixel to the right and below, so width 2 covers x and x + 1.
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
  // dy is kept negative, so err sums both distances. From (0, 0) to (4, 2), err starts at 4 - 2 =
  // 2 and the plotted points are (0, 0), (1, 1), (2, 1) and (3, 2). A line of no length plots
  // nothing.
  const long long dx = std::llabs(X - x0), dy = -std::llabs(Y - y0);
  const int sx = x0 < X ? 1 : -1, sy = y0 < Y ? 1 : -1;
  long long err = dx + dy;
  while (!(x0 == X && y0 == Y)) {
    plot(int(x0), int(y0));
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
  // One report covers the bounding box of all dots, which for the screen context means a single
  // write back.
  if (!touched.IsEmpty()) dc_->Changed(touched);
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  if (!dc_) return;
  // Corners may come in either order; after the swaps the arrays below have at least one row.
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  if (X2 - X1 < 1 || Y2 - Y1 < 1) return;
  // The figure covers columns X1..X2-1 and rows Y1..Y2-1; its corners are quarters of an
  // ellipse X3 x Y3 (at most the figure's size). A pixel belongs to it when its centre does.
  const double rx = std::clamp(X3, 0, X2 - X1) / 2.0;
  const double ry = std::clamp(Y3, 0, Y2 - Y1) / 2.0;
  const int rows = Y2 - Y1;
  std::vector<int> left(rows), right(rows);  // inclusive span per row, right < left when empty
  // Finds the columns whose centres lie inside the figure. For an 8 x 8 circle at (0, 0), row 0
  // has dy = 3.5 and dx of about 1.94, so the span runs from ceil(1.56) = 2 to floor(5.44) = 5.
  for (int i = 0; i < rows; ++i) {
    double py = Y1 + i + 0.5, dy = 0;
    if (py < Y1 + ry)
      dy = Y1 + ry - py;
    else if (py > Y2 - ry)
      dy = py - (Y2 - ry);
    // With ry of 0 the rows keep their full width, which is how Rectangle gets square corners. The
    // max keeps rounding from putting a negative number under the root.
    double dx = (ry > 0) ? rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry))) : rx;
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
    for (int x = left[i]; x <= right[i]; ++x) {
      // A pixel is on the edge when one of its four neighbours is outside the figure, so a figure
      // one pixel wide or high consists of edge alone. With a clear pen, edge pixels take the
      // brush colour instead.
      bool edge = !inside(x - 1, i) || !inside(x + 1, i) || !inside(x, i - 1) || !inside(x, i + 1);
      if (edge && outline) {
        FillSpan(v, clip, y + oy, x + ox, x + ox + 1, penRgb);
      } else if (fill) {
        FillSpan(v, clip, y + oy, x + ox, x + ox + 1, brushRgb);
      }
    }
  }
  TRect area = IntersectRect(TRect{X1, Y1, X2, Y2}.Offset(ox, oy), clip);
  if (!area.IsEmpty()) dc_->Changed(area);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  RoundRect(X1, Y1, X2, Y2, 0, 0);
}

// Needs no device context, so text can be measured on a canvas that has none.
TSize TCanvas::TextExtent(const std::string& Text) {
  return TFontEngine::Instance().Measure(RequestOf(font_), Text);
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  if (!dc_) return;
  TFontRequest req = RequestOf(font_);
  TSize ext = TFontEngine::Instance().Measure(req, Text);
  // The background is painted first and reported by FillRect itself.
  if (brush_.Style() != bsClear) FillRect({X, Y, X + ext.cx, Y + ext.cy});
  TRect clip = WritableArea(dc_);
  const int dx = X + dc_->Origin.X, dy = Y + dc_->Origin.Y;
  if (!clip.IsEmpty()) {
    // Surface must be asked for again after FillRect: the screen context takes a new snapshot,
    // which then includes the background just written back.
    TFontEngine::Instance().Draw(req, Text, dc_->Surface(), clip, dx, dy,
                                 ColorToRGB(font_.Color()));
    // Italic and bold glyphs may reach past the advance; report a generous area.
    TRect area = IntersectRect({dx - ext.cy, dy, dx + ext.cx + ext.cy, dy + ext.cy}, clip);
    if (!area.IsEmpty()) dc_->Changed(area);
  }
  // Leaves the pen at the end of the text's advance on the same Y, even when the text was clipped
  // away entirely.
  penPos_ = {X + ext.cx, Y};
}

void TCanvas::Draw(int X, int Y, const TBitmap* Graphic) {
  if (!dc_ || !Graphic || Graphic->Empty()) return;
  TBitmap converted;
  const TBitmap* src = Graphic;
  if (Graphic->PixelFormat() == pf8bit) {
    // BitBlt copies pixels of three or four bytes, so a palette picture is converted in a
    // temporary copy and the caller's bitmap stays 8-bit.
    converted.Assign(Graphic);
    converted.SetPixelFormat(pf24bit);
    src = &converted;
  }
  // The const_cast is sound because this view serves only as the source of the copy.
  TPixelView view{const_cast<Byte*>(src->ScanLine(0)), src->Width(), src->Height(),
                  src->RowStride(), src->BytesPerPixel()};
  TMemoryDC source(view);
  BitBlt(dc_, X, Y, src->Width(), src->Height(), &source, 0, 0, SRCCOPY);
}

TColor TCanvas::Pixel(int X, int Y) {
  if (!dc_) return clNone;
  TSize e = dc_->Extent();
  TPoint p{X + dc_->Origin.X, Y + dc_->Origin.Y};
  if (!TRect{0, 0, e.cx, e.cy}.Contains(p)) return clNone;
  std::uint8_t px[3];
  // Read ignores the clip rectangle, so pixels outside it can still be fetched. On an 8-bit
  // bitmap's own canvas this read goes through Surface and converts the bitmap to 24 bits.
  dc_->Read({p.X, p.Y, p.X + 1, p.Y + 1}, {px, 1, 1, 3, 3});
  return RGB(px[2], px[1], px[0]);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (!dc_) return;
  TPoint p{X + dc_->Origin.X, Y + dc_->Origin.Y};
  // Unlike Pixel, this respects the clip rectangle as well as the surface bounds.
  if (!WritableArea(dc_).Contains(p)) return;
  FillPixels(dc_->Surface(), {p.X, p.Y, p.X + 1, p.Y + 1}, ColorToRGB(Color));
  dc_->Changed({p.X, p.Y, p.X + 1, p.Y + 1});
}

// ---------------------------------------------------------------------------------------------
// TBitmap

class TBitmap::DC final : public TDeviceContext {
 public:
  explicit DC(TBitmap& owner) : owner_(owner) {}
  TSize Extent() override { return {owner_.width_, owner_.height_}; }
  TPixelView Surface() override {
    // Pixels gives a null pointer for palette pictures, so the conversion has to come first. It is
    // permanent and triggers the bitmap's OnChange.
    if (owner_.format_ == pf8bit) owner_.SetPixelFormat(pf24bit);
    return owner_.Pixels();
  }

 private:
  TBitmap& owner_;
};

namespace {
constexpr std::size_t kMaxBitmapBytes = std::size_t(1) << 30;

int BitsPerPixel(TPixelFormat f) {
  return f == pf8bit ? 8 : f == pf24bit ? 24 : 32;
}
}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

int TBitmap::BytesPerPixel() const {
  return BitsPerPixel(format_) / 8;
}

void TBitmap::Changed() {
  if (OnChange) OnChange(this);
}

// Size checks and the resize come before the fields are set, so those fields keep their old values
// if one of them throws. Notification is left to the caller, which may still have pixels to fill
// in.
void TBitmap::Reallocate(int width, int height, TPixelFormat format, bool clear) {
  if (width < 0 || height < 0)
    throw EInvalidGraphic("invalid bitmap size " + std::to_string(width) + " x " +
                          std::to_string(height));
  std::ptrdiff_t stride = BmpRowStride(width, format);
  // Dividing the limit avoids overflow in stride * height: at height 1024 the longest accepted row
  // is 1048576 bytes. The height test also prevents a division by zero.
  if (height > 0 && static_cast<std::size_t>(stride) > kMaxBitmapBytes / height)
    throw EInvalidGraphic("bitmap too large (" + std::to_string(width) + " x " +
                          std::to_string(height) + ")");
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  bits_.resize(bytes);
  if (clear && bytes) std::memset(bits_.data(), 0, bytes);
  width_ = width;
  height_ = height;
  stride_ = stride;
  format_ = format;
}

// A real change of size clears the picture to zero bytes; asking for the current size keeps the
// pixels.
void TBitmap::SetSize(int Width, int Height) {
  if (Width == width_ && Height == height_) return;
  Reallocate(Width, Height, format_);
  Changed();
}

// Skips the clearing, so the buffer may hold leftovers of the old picture laid out for another
// stride. The caller has to write each row before using it.
void TBitmap::Allocate(int Width, int Height) {
  if (Width == width_ && Height == height_) return;
  Reallocate(Width, Height, format_, false);
  Changed();
}

Byte* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= height_)
    throw EInvalidGraphic("scan line index " + std::to_string(Row) + " out of range");
  // The pointer stays usable until the pixel buffer is replaced by a new size, a new format,
  // Assign or a load.
  return bits_.data() + Row * stride_;
}

const Byte* TBitmap::ScanLine(int Row) const {
  return const_cast<TBitmap*>(this)->ScanLine(Row);
}

TPixelView TBitmap::Pixels() {
  if (format_ == pf8bit || bits_.empty()) return {nullptr, width_, height_, stride_, 3};
  return {bits_.data(), width_, height_, stride_, BytesPerPixel()};
}

std::array<TRGBQuad, 256>& TBitmap::Palette() {
  if (!palette_) palette_ = std::make_unique<std::array<TRGBQuad, 256>>();
  return *palette_;
}

const std::array<TRGBQuad, 256>& TBitmap::Palette() const {
  // Built on first use even through a const bitmap, with 256 black entries. SaveToBytes relies on
  // this, as it passes a palette for each format.
  if (!palette_) palette_ = std::make_unique<std::array<TRGBQuad, 256>>();
  return *palette_;
}

// Created once and kept. The context refers to this bitmap and looks up its size and pixels on
// each call, so it stays correct after a resize.
HDC TBitmap::DeviceContext() {
  if (!dc_) dc_ = std::make_unique<DC>(*this);
  return dc_.get();
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(DeviceContext());
  return canvas_.get();
}

void TBitmap::Assign(const TPersistent* Source) {
  auto* b = dynamic_cast<const TBitmap*>(Source);
  if (!b) return TPersistent::Assign(Source);
  if (b == this) return;
  // Context, canvas and OnChange are not copied; a canvas already handed out for this bitmap goes
  // on working and shows the new pixels.
  width_ = b->width_;
  height_ = b->height_;
  format_ = b->format_;
  stride_ = b->stride_;
  bits_ = b->bits_;
  if (b->palette_)
    Palette() = *b->palette_;
  else
    palette_.reset();
  Changed();
}

namespace {

// A palette for colour pictures that have more than 256 colours: a 6 x 6 x 6 cube and 40 greys.
std::array<TRGBQuad, 256> CubePalette() {
  std::array<TRGBQuad, 256> pal{};
  // The first 216 entries step each channel by 51, so colour levels (r, g, b) sit at index r * 36
  // + g * 6 + b.
  int i = 0;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) pal[i++] = {Byte(b * 51), Byte(g * 51), Byte(r * 51), 0};
  for (int k = 0; i < 256; ++i, ++k) {
    // Spreads the last 40 entries from black to white: k = 20 gives 5100 / 39 = 130 and k = 39
    // gives 255.
    Byte v = Byte(k * 255 / 39);
    pal[i] = {v, v, v, 0};
  }
  return pal;
}

// Compares squared distances, at most 3 * 255 * 255 = 195075, which fits an int. On a tie the
// lower index wins.
Byte NearestIndex(const std::array<TRGBQuad, 256>& pal, int count, Byte b, Byte g, Byte r) {
  int best = 0, bestDist = std::numeric_limits<int>::max();
  for (int i = 0; i < count; ++i) {
    int db = pal[i].rgbBlue - b, dg = pal[i].rgbGreen - g, dr = pal[i].rgbRed - r;
    int d = db * db + dg * dg + dr * dr;
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  return Byte(best);
}

}  // namespace

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == format_) return;
  // The old pixels are moved aside because Reallocate reuses bits_; old format and stride are
  // needed to walk them afterwards.
  auto old = std::move(bits_);
  const TPixelFormat oldFormat = format_;
  const std::ptrdiff_t oldStride = stride_;
  const int oldBpp = BitsPerPixel(oldFormat) / 8;
  Reallocate(width_, height_, Value);
  if (Value == pf8bit) {
    // Exact palette when the picture has at most 256 colours, else the colour cube.
    std::map<std::uint32_t, Byte> index;
    bool exact = true;
    for (int y = 0; y < height_ && exact; ++y) {
      const Byte* s = old.data() + y * oldStride;
      for (int x = 0; x < width_; ++x, s += oldBpp) {
        // Packs blue into the low byte, then green and red, so pure red is 0xFF0000. A fourth
        // source byte is ignored and cannot make two colours differ.
        std::uint32_t key = s[0] | (s[1] << 8) | (s[2] << 16);
        if (index.count(key)) continue;
        // Checked only for a colour not seen before, so exactly 256 colours still fit and the
        // 257th ends the scan.
        if (index.size() == 256) {
          exact = false;
          break;
        }
        // The index is taken before the insertion enlarges the map, so the first colour gets 0 and
        // the last possible one 255.
        Byte i = Byte(index.size());
        index[key] = i;
      }
    }
    // Clears entries of an earlier palette, leaving unused slots black when fewer than 256 colours
    // are found.
    Palette() = {};
    int count = 256;
    if (exact) {
      for (auto& [key, i] : index)
        Palette()[i] = {Byte(key & 0xFF), Byte((key >> 8) & 0xFF), Byte(key >> 16), 0};
      count = static_cast<int>(index.size());
    } else {
      Palette() = CubePalette();
    }
    for (int y = 0; y < height_; ++y) {
      const Byte* s = old.data() + y * oldStride;
      Byte* d = bits_.data() + y * stride_;
      for (int x = 0; x < width_; ++x, s += oldBpp) {
        if (exact)
          d[x] = index[s[0] | (s[1] << 8) | (s[2] << 16)];
        else
          d[x] = NearestIndex(Palette(), count, s[0], s[1], s[2]);
      }
    }
  } else {
    const int newBpp = BytesPerPixel();
    for (int y = 0; y < height_; ++y) {
      const Byte* s = old.data() + y * oldStride;
      Byte* d = bits_.data() + y * stride_;
      for (int x = 0; x < width_; ++x, d += newBpp) {
        // Three bytes are written in each case. In a 32-bit result the fourth stays 0, because
        // Reallocate has cleared the new buffer.
        if (oldFormat == pf8bit) {
          const TRGBQuad& q = Palette()[s[x]];
          d[0] = q.rgbBlue;
          d[1] = q.rgbGreen;
          d[2] = q.rgbRed;
        } else {
          const Byte* p = s + x * oldBpp;
          d[0] = p[0];
          d[1] = p[1];
          d[2] = p[2];
        }
      }
    }
  }
  Changed();
}

void TBitmap::LoadFromBytes(const Byte* Data, std::size_t Size, const std::string& SourceName) {
  // Decoding into a separate object first means that an exception thrown there leaves the current
  // picture untouched.
  TDecodedBmp d = DecodeBmp(Data, Size, SourceName);
  width_ = d.Width;
  height_ = d.Height;
  format_ = d.Format;
  stride_ = BmpRowStride(d.Width, d.Format);
  bits_.assign(d.Bits.begin(), d.Bits.end());
  if (d.Format == pf8bit)
    Palette() = d.Palette;
  else
    palette_.reset();
  Changed();
}

std::vector<Byte> TBitmap::SaveToBytes() const {
  return EncodeBmp(width_, height_, format_, Palette(), bits_.data());
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EInvalidGraphic(FileName + ": cannot open the file");
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  std::vector<Byte> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoadFromBytes(data.data(), data.size(), FileName);
}

void TBitmap::SaveToFile(const std::string& FileName) const {
  // Encoding comes before the file is opened, so a failure there does not truncate an existing
  // file.
  std::vector<Byte> data = SaveToBytes();
  std::ofstream out(FileName, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw EInvalidGraphic(FileName + ": cannot write the file");
}

void TBitmap::LoadFromResourceName(HINSTANCE, const std::string& ResName) {
  const TResource& r = RequireResource("BITMAP", ResName);
  // The prefixed name takes the place that a file name has in LoadFromFile.
  LoadFromBytes(r.Data, r.Size, "resource " + ResName);
}

}  // namespace lyth
