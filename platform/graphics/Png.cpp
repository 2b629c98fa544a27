// PNG files through libpng's simplified interface (which reports errors as messages rather than
// by longjmp, so no C++ object is skipped on failure), encoded and decoded in memory; the files
// themselves are read and written whole (FileIo.h: a failed write leaves the target as it was).
#include "platform/graphics/Png.h"

#include <png.h>

#include <cstring>

#include "platform/base/Errors.h"
#include "platform/base/Limits.h"
#include "platform/base/Types.h"
#include "platform/graphics/FileIo.h"
#include "platform/graphics/Graphics.h"

namespace lyth {
namespace {

// Both helpers leave by exception, so whatever libpng still holds has to be released before they
// are called.
[[noreturn]] void WriteFailed(const std::string& FileName, const std::string& Why) {
  throw EPlatformError("cannot write PNG file \"" + FileName + "\": " + Why);
}
[[noreturn]] void ReadFailed(const std::string& FileName, const std::string& Why) {
  throw EPlatformError("cannot read PNG file \"" + FileName + "\": " + Why);
}

// Encodes tightly packed RGB rows and writes the file.
void WriteRgb(const std::vector<std::uint8_t>& Rgb, int Width, int Height,
              const std::string& FileName) {
  png_image image;
  // libpng expects the structure zeroed apart from the version before its first use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(Width);
  image.height = static_cast<png_uint_32>(Height);
  image.format = PNG_FORMAT_RGB;
  // Fast compression (zlib level 3, no row filters): snapshots are written often and read rarely.
  image.flags = PNG_IMAGE_FLAG_FAST;
  // The first call measures, the second encodes.
  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> png;
  // With a null buffer libpng only stores the needed byte count in size. Width * 3 is the row
  // stride: the rows follow each other without padding, top row first.
  bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, Rgb.data(), Width * 3, nullptr);
  if (ok) {
    png.resize(size);
    ok = png_image_write_to_memory(&image, png.data(), &size, 0, Rgb.data(), Width * 3, nullptr);
  }
  // Falls back to a fixed text when libpng left no message.
  const std::string why = ok ? "" : image.message[0] ? image.message : "libpng failed";
  png_image_free(&image);
  if (!ok) WriteFailed(FileName, why);
  std::string reason;
  // Writes `size` bytes, the count that the second call set, rather than the length of the vector.
  if (!WriteWholeFile(FileName, png.data(), size, reason)) WriteFailed(FileName, reason);
}

void CheckSize(int Width, int Height, const std::string& FileName) {
  // Has to come first: a negative size would become a huge unsigned number in the casts below.
  if (Width <= 0 || Height <= 0)
    WriteFailed(FileName,
                "empty picture (" + std::to_string(Width) + " x " + std::to_string(Height) + ")");
  if (PictureBytes24(std::uint64_t(Width), std::uint64_t(Height)) > kMaxBitmapBytes)
    WriteFailed(FileName, "picture too large (" + std::to_string(Width) + " x " +
                              std::to_string(Height) + ")");
}

}  // namespace

void SavePng(const TPixelView& View, const std::string& FileName) {
  // Runs before the buffer is allocated, so the product below is taken from positive, bounded
  // sizes.
  CheckSize(View.Width, View.Height, FileName);
  if (!View.Bits) WriteFailed(FileName, "no pixels");
  if (View.PixelBytes != 3 && View.PixelBytes != 4)
    WriteFailed(FileName, "unsupported pixel size " + std::to_string(View.PixelBytes));
  // Widened before multiplying, so the product isn't computed in int.
  std::vector<std::uint8_t> rgb(std::size_t(View.Width) * std::size_t(View.Height) * 3);
  std::uint8_t* d = rgb.data();
  for (int y = 0; y < View.Height; ++y) {
    const std::uint8_t* s = View.Row(y);
    for (int x = 0; x < View.Width; ++x, s += View.PixelBytes, d += 3) {
      // The view stores blue first and PNG wants red first. The fourth byte of a 4-byte pixel is
      // stepped over, so it doesn't reach the file.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  WriteRgb(rgb, View.Width, View.Height, FileName);
}

void SaveBitmapPng(TBitmap& Bitmap, const std::string& FileName) {
  // SavePng takes pixels of 3 or 4 bytes that hold colours. Rows of pf8bit hold palette indexes
  // and are looked up here instead.
  if (Bitmap.PixelFormat() != pf8bit) {
    SavePng(Bitmap.Pixels(), FileName);
    return;
  }
  CheckSize(Bitmap.Width(), Bitmap.Height(), FileName);
  const auto& palette = Bitmap.Palette();
  std::vector<std::uint8_t> rgb(std::size_t(Bitmap.Width()) * std::size_t(Bitmap.Height()) * 3);
  std::uint8_t* d = rgb.data();
  for (int y = 0; y < Bitmap.Height(); ++y) {
    const Byte* s = Bitmap.ScanLine(y);
    for (int x = 0; x < Bitmap.Width(); ++x, d += 3) {
      const TRGBQuad& c = palette[s[x]];
      d[0] = c.rgbRed;
      d[1] = c.rgbGreen;
      d[2] = c.rgbBlue;
    }
  }
  WriteRgb(rgb, Bitmap.Width(), Bitmap.Height(), FileName);
}

std::vector<std::uint8_t> LoadPngRgb(const std::string& FileName, int& Width, int& Height) {
  std::vector<Byte> file;
  std::string reason;
  if (!ReadWholeFile(FileName, kMaxPictureFileBytes, file, reason)) ReadFailed(FileName, reason);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header, so the size is known before memory for the pixels is set aside.
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
    ReadFailed(FileName, image.message[0] ? image.message : "libpng failed");
  // Set after the header is read, because that call fills in the file's own format. Asking for RGB
  // makes libpng convert grey, palette and 16-bit pictures.
  image.format = PNG_FORMAT_RGB;
  // A small file can announce a huge picture, so the limit is applied before the allocation.
  if (PictureBytes24(image.width, image.height) > kMaxBitmapBytes) {
    png_image_free(&image);
    ReadFailed(FileName, "picture too large (" + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + ")");
  }
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A stride of 0 means rows without padding. With no background given, transparent pixels are
  // blended onto the buffer, which starts out zeroed and so acts as black.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    const std::string why = image.message[0] ? image.message : "libpng failed";
    png_image_free(&image);
    ReadFailed(FileName, why);
  }
  // Set only on success; when an exception is thrown the caller's Width and Height keep their
  // values.
  Width = static_cast<int>(image.width);
  Height = static_cast<int>(image.height);
  png_image_free(&image);
  return rgb;
}

}  // namespace lyth
