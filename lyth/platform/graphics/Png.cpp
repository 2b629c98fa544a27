// PNG files through libpng, encoded and decoded in memory; the files themselves are read and
// written whole (FileIo.h: a failed write leaves the target as it was). Reading goes through the
// simplified interface, which reports errors as messages. Writing needs a compression level that
// interface does not offer, so it uses the full one in a function that holds nothing with a
// destructor (libpng leaves it by longjmp on an error).
#include "lyth/platform/graphics/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/FileIo.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth {
namespace {

[[noreturn]] void WriteFailed(const std::string& FileName, const std::string& Why) {
  throw EPlatformError("cannot write PNG file \"" + FileName + "\": " + Why);
}
[[noreturn]] void ReadFailed(const std::string& FileName, const std::string& Why) {
  throw EPlatformError("cannot read PNG file \"" + FileName + "\": " + Why);
}

// The encoded file as libpng hands it out, and libpng's message when it fails.
struct TPngOutput {
  std::vector<std::uint8_t> Bytes;
  char Message[128] = "";
};

void OnPngError(png_structp Png, png_const_charp Message) {
  auto* out = static_cast<TPngOutput*>(png_get_error_ptr(Png));
  std::snprintf(out->Message, sizeof out->Message, "%s", Message);
  png_longjmp(Png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}
void OnPngWrite(png_structp Png, png_bytep Data, png_size_t Length) {
  auto* out = static_cast<TPngOutput*>(png_get_io_ptr(Png));
  bool full = false;
  try {
    out->Bytes.insert(out->Bytes.end(), Data, Data + Length);
  } catch (const std::bad_alloc&) {
    full = true;
  }
  if (full) png_error(Png, "out of memory");
}
void OnPngFlush(png_structp) {}

// Encodes the view (3 or 4 bytes a pixel, the fourth unused; blue first when Bgr, else red first)
// as an 8-bit RGB file with the sRGB chunk, in one pass straight from the rows. Fast settings,
// since snapshots are written often and read rarely: zlib level 1 with each byte stored as its
// difference to the pixel on its left (the Sub row filter), as small as level 3 without filters
// and a third faster. False with Out.Message when libpng fails.
bool EncodeRgb(const TPixelView& View, bool Bgr, TPngOutput& Out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Out, OnPngError, OnPngWarning);
  if (!png) {
    std::snprintf(Out.Message, sizeof Out.Message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    if (!info) std::snprintf(Out.Message, sizeof Out.Message, "out of memory");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &Out, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, png_uint_32(View.Width), png_uint_32(View.Height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  if (Bgr) png_set_bgr(png);
  if (View.PixelBytes == 4) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < View.Height; ++y) png_write_row(png, View.Row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

void WritePng(const TPixelView& View, bool Bgr, const std::string& FileName) {
  TPngOutput out;
  // A third of the raw size: most pictures fit without the buffer growing.
  out.Bytes.reserve(std::size_t(View.Width) * std::size_t(View.Height) + 1024);
  if (!EncodeRgb(View, Bgr, out))
    WriteFailed(FileName, out.Message[0] ? out.Message : "libpng failed");
  std::string reason;
  if (!WriteWholeFile(FileName, out.Bytes.data(), out.Bytes.size(), reason))
    WriteFailed(FileName, reason);
}

void CheckSize(int Width, int Height, const std::string& FileName) {
  if (Width <= 0 || Height <= 0)
    WriteFailed(FileName,
                "empty picture (" + std::to_string(Width) + " x " + std::to_string(Height) + ")");
  if (PictureBytes24(std::uint64_t(Width), std::uint64_t(Height)) > kMaxBitmapBytes)
    WriteFailed(FileName, "picture too large (" + std::to_string(Width) + " x " +
                              std::to_string(Height) + ")");
}

}  // namespace

void SavePng(const TPixelView& View, const std::string& FileName) {
  CheckSize(View.Width, View.Height, FileName);
  if (!View.Bits) WriteFailed(FileName, "no pixels");
  if (View.PixelBytes != 3 && View.PixelBytes != 4)
    WriteFailed(FileName, "unsupported pixel size " + std::to_string(View.PixelBytes));
  WritePng(View, true, FileName);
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
  const TPixelView view{rgb.data(), Bitmap.Width(), Bitmap.Height(),
                        std::ptrdiff_t(Bitmap.Width()) * 3, 3};
  WritePng(view, false, FileName);
}

std::vector<std::uint8_t> LoadPngRgb(const std::string& FileName, int& Width, int& Height) {
  std::vector<Byte> file;
  std::string reason;
  if (!ReadWholeFile(FileName, kMaxPictureFileBytes, file, reason)) ReadFailed(FileName, reason);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
    ReadFailed(FileName, image.message[0] ? image.message : "libpng failed");
  image.format = PNG_FORMAT_RGB;
  if (PictureBytes24(image.width, image.height) > kMaxBitmapBytes) {
    png_image_free(&image);
    ReadFailed(FileName, "picture too large (" + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + ")");
  }
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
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
