// PNG files through libpng's simplified interface (which reports errors as messages rather than
// by longjmp, so no C++ object is skipped on failure).
#include "platform/graphics/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/base/Errors.h"
#include "platform/base/Types.h"
#include "platform/graphics/Graphics.h"

namespace lyth {
namespace {

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

[[noreturn]] void WriteFailed(const std::string& FileName, const std::string& Why) {
  throw EPlatformError("cannot write PNG file \"" + FileName + "\": " + Why);
}
[[noreturn]] void ReadFailed(const std::string& FileName, const std::string& Why) {
  throw EPlatformError("cannot read PNG file \"" + FileName + "\": " + Why);
}

// Writes tightly packed RGB rows; removes the partial file on failure.
void WriteRgb(const std::vector<std::uint8_t>& Rgb, int Width, int Height,
              const std::string& FileName) {
  std::FILE* raw = std::fopen(FileName.c_str(), "wb");
  if (!raw) WriteFailed(FileName, std::strerror(errno));
  TFilePtr file(raw);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(Width);
  image.height = static_cast<png_uint_32>(Height);
  image.format = PNG_FORMAT_RGB;
  std::string error;
  if (!png_image_write_to_stdio(&image, file.get(), 0, Rgb.data(), Width * 3, nullptr)) {
    error = image.message[0] ? image.message : "libpng failed";
  } else if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    error = std::strerror(errno);
  }
  png_image_free(&image);
  if (std::fclose(file.release()) != 0 && error.empty()) error = std::strerror(errno);
  if (!error.empty()) {
    std::remove(FileName.c_str());
    WriteFailed(FileName, error);
  }
}

void CheckSize(int Width, int Height, const std::string& FileName) {
  if (Width <= 0 || Height <= 0)
    WriteFailed(FileName,
                "empty picture (" + std::to_string(Width) + " x " + std::to_string(Height) + ")");
}

}  // namespace

void SavePng(const TPixelView& View, const std::string& FileName) {
  CheckSize(View.Width, View.Height, FileName);
  if (!View.Bits) WriteFailed(FileName, "no pixels");
  if (View.PixelBytes != 3 && View.PixelBytes != 4)
    WriteFailed(FileName, "unsupported pixel size " + std::to_string(View.PixelBytes));
  std::vector<std::uint8_t> rgb(std::size_t(View.Width) * std::size_t(View.Height) * 3);
  std::uint8_t* d = rgb.data();
  for (int y = 0; y < View.Height; ++y) {
    const std::uint8_t* s = View.Row(y);
    for (int x = 0; x < View.Width; ++x, s += View.PixelBytes, d += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  WriteRgb(rgb, View.Width, View.Height, FileName);
}

void SaveBitmapPng(TBitmap& Bitmap, const std::string& FileName) {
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
  std::FILE* raw = std::fopen(FileName.c_str(), "rb");
  if (!raw) ReadFailed(FileName, std::strerror(errno));
  TFilePtr file(raw);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, file.get()))
    ReadFailed(FileName, image.message[0] ? image.message : "libpng failed");
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb;
  try {
    rgb.resize(PNG_IMAGE_SIZE(image));
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    ReadFailed(FileName, "picture too large (" + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + ")");
  }
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    const std::string why = image.message[0] ? image.message : "libpng failed";
    png_image_free(&image);
    ReadFailed(FileName, why);
  }
  Width = static_cast<int>(image.width);
  Height = static_cast<int>(image.height);
  png_image_free(&image);
  return rgb;
}

}  // namespace lyth
