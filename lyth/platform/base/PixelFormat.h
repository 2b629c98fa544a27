/// @file
/// The pixel formats of a bitmap and their sizes.
#pragma once

namespace lyth {

/// How a bitmap stores its pixels: 8-bit palette indices, 24-bit blue-green-red, 32-bit
/// blue-green-red-unused.
enum TPixelFormat { pf8bit, pf24bit, pf32bit };

/// The bits a pixel of the format takes (8, 24 or 32).
constexpr int BitsPerPixel(TPixelFormat Format) {
  return Format == pf8bit ? 8 : Format == pf24bit ? 24 : 32;
}

}  // namespace lyth
