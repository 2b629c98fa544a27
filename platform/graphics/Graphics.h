// Bitmaps, fonts, brushes, pens and the canvas that draws with them.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/components/Persistent.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/PixelView.h"
#include "platform/graphics/Types.h"

namespace lyth {

class TCanvas;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;

// Text attributes. Height < 0 is the character (em) height in pixels, Height > 0 the cell height
// (ascent + descent); doubling Height, sign included, doubles the text.
class TFont : public TPersistent {
 public:
  TFont();
  ~TFont() override;

  void Assign(const TPersistent* Source) override;

  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  int Height() const { return height_; }
  void SetHeight(int Value);
  // Point size at 96 pixels an inch: -Height * 72 / 96.
  int Size() const;
  void SetSize(int Value);
  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles Value);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset Value);

  TNotifyEvent OnChange;

 private:
  void Changed();

  TColor color_ = clWindowText;
  int height_ = -11;
  std::string name_ = "MS Sans Serif";
  TFontStyles style_;
  TFontCharset charset_ = DEFAULT_CHARSET;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TPersistent {
 public:
  void Assign(const TPersistent* Source) override;
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle Value);
  TNotifyEvent OnChange;

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

enum TPenStyle { psSolid, psClear };

class TPen : public TPersistent {
 public:
  void Assign(const TPersistent* Source) override;
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle Value);
  int Width() const { return width_; }
  void SetWidth(int Value);
  TNotifyEvent OnChange;

 private:
  TColor color_ = clBlack;
  TPenStyle style_ = psSolid;
  int width_ = 1;
};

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
  void FillSpan(const TPixelView& v, const TRect& clip, int y, int x0, int x1, TColor rgb);

  HDC dc_ = nullptr;
  TFont font_;
  TBrush brush_;
  TPen pen_;
  TPoint penPos_;
  int lockCount_ = 0;
};

enum TPixelFormat { pf8bit, pf24bit, pf32bit };

struct TRGBQuad {
  Byte rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

using HINSTANCE = const void*;
// The program's own module, for LoadFromResourceName.
extern const HINSTANCE HInstance;

// A picture in memory. Rows are padded to 4 bytes, row 0 at the top, pixels blue-green-red
// (pf24bit), blue-green-red-unused (pf32bit) or palette indices (pf8bit). A new bitmap is 0 x 0,
// pf24bit.
class TBitmap : public TPersistent {
 public:
  TBitmap();
  ~TBitmap() override;

  void Assign(const TPersistent* Source) override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int Value) { SetSize(Value, height_); }
  void SetHeight(int Value) { SetSize(width_, Value); }
  // The content after a resize is black. Raises EInvalidGraphic for a negative or impossible size.
  void SetSize(int Width, int Height);
  // As SetSize, but the content afterwards is undefined: for scratch pictures that are about to be
  // overwritten completely, so that they need not be cleared first.
  void Allocate(int Width, int Height);
  bool Empty() const { return width_ == 0 || height_ == 0; }

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels, keeping size and picture (to pf8bit through a fixed 6x6x6 colour cube
  // plus greys, or the current palette).
  void SetPixelFormat(TPixelFormat Value);
  int BytesPerPixel() const;
  std::ptrdiff_t RowStride() const { return stride_; }
  Byte* ScanLine(int Row);
  const Byte* ScanLine(int Row) const;
  // The pixels as a view (pf24bit or pf32bit only; a pf8bit bitmap has no view).
  TPixelView Pixels();

  // The colours of a pf8bit bitmap's indices (all black until set).
  std::array<TRGBQuad, 256>& Palette();
  const std::array<TRGBQuad, 256>& Palette() const;

  // Drawing on it changes the bitmap. Drawing on a pf8bit bitmap first turns it into pf24bit.
  TCanvas* Canvas();
  // The device context of the bitmap (the canvas's Handle), made without the canvas.
  HDC DeviceContext();

  // BMP files: 24-bit uncompressed and 32-bit written and read; 8-bit palette files read.
  // Errors raise EInvalidGraphic naming the source and the problem.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  void LoadFromBytes(const Byte* Data, std::size_t Size, const std::string& SourceName);
  std::vector<Byte> SaveToBytes() const;
  // A bitmap resource of the program; names match regardless of case. EResNotFound otherwise.
  void LoadFromResourceName(HINSTANCE Instance, const std::string& ResName);

  // Raised after each resize, load, assignment and format change, with the bitmap as sender.
  TNotifyEvent OnChange;

 private:
  class DC;
  void Changed();
  void Reallocate(int width, int height, TPixelFormat format, bool clear = true);

  // Pixel storage whose growth leaves new bytes uninitialised (cleared explicitly when wanted).
  template <typename T>
  struct TNoInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = TNoInitAllocator<U>;
    };
    TNoInitAllocator() = default;
    template <typename U>
    TNoInitAllocator(const TNoInitAllocator<U>&) {}
    template <typename U>
    void construct(U* p) {
      ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = pf24bit;
  std::ptrdiff_t stride_ = 0;
  std::vector<Byte, TNoInitAllocator<Byte>> bits_;
  // Made on first use: most bitmaps never have a palette.
  mutable std::unique_ptr<std::array<TRGBQuad, 256>> palette_;
  std::unique_ptr<DC> dc_;
  std::unique_ptr<TCanvas> canvas_;
};

// Fills every pixel of a pixel view area (view coordinates, clipped) with an RGB colour.
void FillPixels(const TPixelView& v, const TRect& area, TColor rgb);

}  // namespace lyth
