/// @file
/// Writing (and, for comparisons in tests and tools, reading) PNG files: 8-bit RGB, no alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/PixelView.h"

namespace lyth {

class TBitmap;

/// Writes the view's pixels (3 or 4 bytes a pixel, blue-green-red first) as an 8-bit RGB PNG.
/// Raises EPlatformError naming the file and the reason (empty or too large a picture, cannot
/// create or write). A failed write leaves what was at the path as it was (WriteWholeFile).
void SavePng(const TPixelView& View, const std::string& FileName);
/// Writes a bitmap of any pixel format (palette bitmaps through their palette) as SavePng does.
void SaveBitmapPng(TBitmap& Bitmap, const std::string& FileName);
/// Reads any PNG file as 8-bit RGB, rows top-down without padding (Width * 3 bytes a row).
/// Raises EPlatformError naming the file and the reason (also for a directory, a file larger than
/// kMaxPictureFileBytes or a picture larger than kMaxBitmapBytes).
std::vector<std::uint8_t> LoadPngRgb(const std::string& FileName, int& Width, int& Height);

}  // namespace lyth
