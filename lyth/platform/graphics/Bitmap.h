/// @file
/// Pictures in memory: pixel formats, palettes and the bitmap with its canvas.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Persistent.h"
#include "lyth/platform/base/PixelBudget.h"
#include "lyth/platform/base/PixelFormat.h"
#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Canvas.h"
#include "lyth/platform/graphics/Gdi.h"

namespace lyth {

/// One palette entry of a pf8bit bitmap.
struct TRGBQuad {
  /// The blue, green and red intensities (0..255); rgbReserved is unused and 0.
  /// @{
  Byte rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
  /// @}
};

/// The module whose resources a load reads: HInstance, the program itself.
using HINSTANCE = const void*;
/// The program's own module, for LoadFromResourceName.
extern const HINSTANCE HInstance;

/// A picture in memory. Rows are padded to 4 bytes, row 0 at the top, pixels blue-green-red
/// (pf24bit), blue-green-red-unused (pf32bit) or palette indices (pf8bit). A new bitmap is 0 x 0,
/// pf24bit.
class TBitmap : public TPersistent {
 public:
  TBitmap();
  ~TBitmap() override;

  /// Copies size, pixel format, pixels and palette of another bitmap and raises OnChange; anything
  /// else (or nullptr) raises EPlatformError.
  void Assign(const TPersistent* Source) override;

  /// The width in pixels.
  int Width() const { return width_; }
  /// The height in pixels.
  int Height() const { return height_; }
  /// SetSize with the height kept.
  void SetWidth(int Value) { SetSize(Value, height_); }
  /// SetSize with the width kept.
  void SetHeight(int Value) { SetSize(width_, Value); }
  /// The content after a resize is black. Raises EInvalidGraphic for a negative or impossible size.
  void SetSize(int Width, int Height);
  /// As SetSize, but the content afterwards is undefined: for scratch pictures that are about to be
  /// overwritten completely, so that they need not be cleared first.
  void Allocate(int Width, int Height);
  /// True when the bitmap has no pixel (a side of 0).
  bool Empty() const { return width_ == 0 || height_ == 0; }
  /// The pixels take their bytes from the pixel budget (TPixelBudget): a size, load, assignment
  /// or format they would not fit in raises EPlatformError ("pixel budget exceeded") and changes
  /// nothing. With Value true they are counted by the bitmap's owner instead (a control's cache
  /// of its own size, which the control reserves with its size).
  void SetChargedToOwner(bool Value);

  /// How the pixels are stored (pf24bit for a new bitmap).
  TPixelFormat PixelFormat() const { return format_; }
  /// Converts the pixels, keeping size and picture (to pf8bit through a fixed 6x6x6 colour cube
  /// plus greys, or the current palette). A format whose pixels would pass kMaxBitmapBytes raises
  /// EInvalidGraphic and leaves the bitmap as it was.
  void SetPixelFormat(TPixelFormat Value);
  /// Bytes a pixel of the current format takes: 1, 3 or 4.
  int BytesPerPixel() const;
  /// Bytes from the start of one row to the next (the row padded to 4 bytes).
  std::ptrdiff_t RowStride() const { return stride_; }
  /// The first byte of row Row (0 at the top), writable; the bitmap owns it and it lives until the
  /// next resize, format change or load. A row outside 0..Height() - 1 raises EInvalidGraphic.
  Byte* ScanLine(int Row);
  /// The first byte of row Row, read-only (see the writable overload).
  const Byte* ScanLine(int Row) const;
  /// The pixels as a view (pf24bit or pf32bit only; a pf8bit bitmap has no view).
  TPixelView Pixels();

  /// The colours of a pf8bit bitmap's indices (all black until set).
  std::array<TRGBQuad, 256>& Palette();
  /// The palette, read-only.
  const std::array<TRGBQuad, 256>& Palette() const;

  /// Drawing on it changes the bitmap. Drawing on a pf8bit bitmap first turns it into pf24bit.
  TCanvas* Canvas();
  /// The device context of the bitmap (the canvas's Handle), made without the canvas.
  HDC DeviceContext();

  /// BMP files: 24-bit uncompressed and 32-bit written and read; 8-bit palette files read.
  /// Errors raise EInvalidGraphic naming the source and the problem: bad data, and files that
  /// cannot be read (a directory, a missing or unreadable file, one larger than
  /// kMaxPictureFileBytes) or written. A failed save leaves what was at the path as it was
  /// (WriteWholeFile in FileIo.h).
  void LoadFromFile(const std::string& FileName);
  /// Writes the bitmap as a BMP file in its own format (a pf8bit bitmap with its palette).
  void SaveToFile(const std::string& FileName) const;
  /// Reads a BMP file image held in memory; SourceName names it in errors.
  void LoadFromBytes(const Byte* Data, std::size_t Size, const std::string& SourceName);
  /// The BMP file image SaveToFile would write.
  std::vector<Byte> SaveToBytes() const;
  /// A bitmap resource of the program; names match regardless of case. EResNotFound otherwise.
  void LoadFromResourceName(HINSTANCE Instance, const std::string& ResName);

  /// As Assign (OnChange included), but the pixels are not copied: both bitmaps read the same ones
  /// until either is written to, which then writes to a copy of its own. The bitmap's share of the
  /// pixel budget is taken as by a load of the same picture (beside the old pixels until they go).
  /// Meant for a holder of decoded pictures that never writes to its own (Source): a pointer into
  /// Source's pixels taken before (ScanLine, Pixels) must not be written through afterwards.
  void AssignShared(const TBitmap& Source);

  /// Raised after each resize, load, assignment and format change, with the bitmap as sender.
  TNotifyEvent OnChange;

 private:
  class DC;
  void Changed();
  void Charge(std::size_t Bytes);
  void Reallocate(int width, int height, TPixelFormat format, bool clear = true);

  /// Pixel storage whose growth leaves new bytes uninitialised (cleared explicitly when wanted).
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
  using TPixelData = std::vector<Byte, TNoInitAllocator<Byte>>;
  /// The pixels (nullptr: none yet); shared with other bitmaps after AssignShared until written.
  std::shared_ptr<TPixelData> bits_;
  std::size_t PixelBytes() const { return bits_ ? bits_->size() : 0; }
  /// The pixels to read.
  Byte* Data() const { return bits_ ? bits_->data() : nullptr; }
  /// The pixels to write: a copy of its own first when they are shared.
  Byte* MutableData();
  /// Made on first use: most bitmaps never have a palette.
  mutable std::unique_ptr<std::array<TRGBQuad, 256>> palette_;
  std::unique_ptr<DC> dc_;
  std::unique_ptr<TCanvas> canvas_;
  TPixelCharge charge_;
  bool chargedToOwner_ = false;
};

}  // namespace lyth
