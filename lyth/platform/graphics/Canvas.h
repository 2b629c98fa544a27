/// @file
/// The canvas that draws on a device context with a font, a brush and a pen.
#pragma once

#include <string>

#include "lyth/platform/base/Persistent.h"
#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/BrushPen.h"
#include "lyth/platform/graphics/Font.h"
#include "lyth/platform/graphics/Gdi.h"

namespace lyth {

class TBitmap;

/// Draws on a device context with its font, brush and pen. Logical coordinates; every write is
/// clipped to the context's ClipRect.
class TCanvas : public TPersistent {
 public:
  /// A canvas without a device context: nothing can be drawn until SetHandle gives it one.
  TCanvas();
  explicit TCanvas(HDC dc);  ///< not owned
  ~TCanvas() override;

  /// The device context drawn on (not owned), or nullptr.
  HDC Handle() const { return dc_; }
  /// Draws on dc from now on (not owned; nullptr: nowhere).
  void SetHandle(HDC dc) { dc_ = dc; }

  /// The font of TextOut and TextExtent, owned by the canvas.
  TFont* Font() { return &font_; }
  /// The fill of shapes and text cells, owned by the canvas.
  TBrush* Brush() { return &brush_; }
  /// The lines and outlines, owned by the canvas.
  TPen* Pen() { return &pen_; }

  /// Counts a user that draws on the canvas; drawing is not blocked by it.
  void Lock() { ++lockCount_; }
  /// Ends a Lock.
  void Unlock() { --lockCount_; }
  /// Locks not yet ended.
  int LockCount() const { return lockCount_; }

  /// Where the next LineTo starts (logical coordinates).
  TPoint PenPos() const { return penPos_; }
  /// Moves the pen without drawing.
  void SetPenPos(TPoint p) { penPos_ = p; }

  /// Fills the rectangle (right and bottom excluded) with the brush; nothing under a clear brush.
  void FillRect(const TRect& r);
  /// Moves the pen to (X, Y) without drawing.
  void MoveTo(int X, int Y);
  /// A one-pixel line in the pen colour from the pen position; the end point is not drawn.
  void LineTo(int X, int Y);
  /// Filled with the brush, outlined with the pen, corners from an X3 x Y3 ellipse; the right and
  /// bottom edges (X2, Y2) are excluded.
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  /// Filled with the brush and outlined with the pen; the right and bottom edges (X2, Y2) are
  /// excluded.
  void Rectangle(int X1, int Y1, int X2, int Y2);

  /// The width and height in pixels of Text drawn in the canvas's font.
  TSize TextExtent(const std::string& Text);
  /// The width in pixels of Text in the canvas's font.
  int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  /// The height in pixels of Text in the canvas's font.
  int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
  /// The text cell's top-left at (X, Y). A solid brush fills the cell first; under a clear brush
  /// only glyph pixels change.
  void TextOut(int X, int Y, const std::string& Text);

  /// Copies the bitmap opaquely with its top-left at (X, Y).
  void Draw(int X, int Y, const class TBitmap* Graphic);

  /// One pixel, as 0x00BBGGRR; writing takes a colour (system colours resolved).
  TColor Pixel(int X, int Y);
  /// Sets one pixel (inside the clip only).
  void SetPixel(int X, int Y, TColor Color);

 private:
  HDC dc_ = nullptr;
  TFont font_;
  TBrush brush_;
  TPen pen_;
  TPoint penPos_;
  int lockCount_ = 0;
};

/// Fills every pixel of a pixel view area (view coordinates, clipped) with an RGB colour.
void FillPixels(const TPixelView& v, const TRect& area, TColor rgb);

}  // namespace lyth
