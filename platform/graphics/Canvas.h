// The canvas that draws on a device context with a font, a brush and a pen.
#pragma once

#include <string>

#include "platform/base/Persistent.h"
#include "platform/base/PixelView.h"
#include "platform/base/Types.h"
#include "platform/graphics/BrushPen.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gdi.h"

namespace lyth {

class TBitmap;

// Draws on a device context with its font, brush and pen. Logical coordinates; every write is
// clipped to the context's ClipRect.
class TCanvas : public TPersistent {
 public:
  TCanvas();
  explicit TCanvas(HDC dc);  // not owned
  ~TCanvas() override;

  HDC Handle() const { return dc_; }
  void SetHandle(HDC dc) { dc_ = dc; }

  TFont* Font() { return &font_; }
  TBrush* Brush() { return &brush_; }
  TPen* Pen() { return &pen_; }

  void Lock() { ++lockCount_; }
  void Unlock() { --lockCount_; }
  int LockCount() const { return lockCount_; }

  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint p) { penPos_ = p; }

  // Fills the rectangle (right and bottom excluded) with the brush; nothing under a clear brush.
  void FillRect(const TRect& r);
  void MoveTo(int X, int Y);
  // A one-pixel line in the pen colour from the pen position; the end point is not drawn.
  void LineTo(int X, int Y);
  // Filled with the brush, outlined with the pen, corners from an X3 x Y3 ellipse; the right and
  // bottom edges (X2, Y2) are excluded.
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Rectangle(int X1, int Y1, int X2, int Y2);

  TSize TextExtent(const std::string& Text);
  int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
  // The text cell's top-left at (X, Y). A solid brush fills the cell first; under a clear brush
  // only glyph pixels change.
  void TextOut(int X, int Y, const std::string& Text);

  // Copies the bitmap opaquely with its top-left at (X, Y).
  void Draw(int X, int Y, const class TBitmap* Graphic);

  // One pixel, as 0x00BBGGRR; writing takes a colour (system colours resolved).
  TColor Pixel(int X, int Y);
  void SetPixel(int X, int Y, TColor Color);

 private:
  HDC dc_ = nullptr;
  TFont font_;
  TBrush brush_;
  TPen pen_;
  TPoint penPos_;
  int lockCount_ = 0;
};

// Fills every pixel of a pixel view area (view coordinates, clipped) with an RGB colour.
void FillPixels(const TPixelView& v, const TRect& area, TColor rgb);

}  // namespace lyth
