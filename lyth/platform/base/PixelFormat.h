/// @file
/// The pixel formats of a bitmap, their sizes and the row stride of a bitmap in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lyth {

/// How a bitmap stores its pixels: 8-bit palette indices, 24-bit blue-green-red, 32-bit
/// blue-green-red-unused.
enum TPixelFormat { pf8bit, pf24bit, pf32bit };

/// The bits a pixel of the format takes (8, 24 or 32).
constexpr int BitsPerPixel(TPixelFormat Format) {
  return Format == pf8bit ? 8 : Format == pf24bit ? 24 : 32;
}

/// The bytes a row of Width pixels of the format takes in a bitmap's memory (TBitmap::RowStride):
/// the row's bits rounded up to whole 32-bit words, as BMP files store their rows too. 0 when
/// Width is 0 or less.
constexpr std::ptrdiff_t RowStrideOf(int Width, TPixelFormat Format) {
  if (Width <= 0) return 0;
  const std::uint64_t bits = std::uint64_t(Width) * std::uint64_t(BitsPerPixel(Format));
  return static_cast<std::ptrdiff_t>((bits + 31) / 32 * 4);
}

}  // namespace lyth
