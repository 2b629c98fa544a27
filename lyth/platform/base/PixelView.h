/// @file
/// A view of pixel rows in memory: blue-green-red, 3 or 4 bytes a pixel, any row stride.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lyth {

/// Pixel rows that someone else owns; copying a view copies the pointer, not the pixels.
struct TPixelView {
  std::uint8_t* Bits = nullptr;  ///< the first pixel of the top row (not owned)
  int Width = 0;                 ///< pixels a row
  int Height = 0;                ///< rows
  std::ptrdiff_t Stride = 0;     ///< bytes from one row to the next
  int PixelBytes = 3;            ///< 3 (blue, green, red) or 4 (blue, green, red, unused)

  /// The first pixel of row y (not checked).
  std::uint8_t* Row(int y) const { return Bits + y * Stride; }
  /// The pixel at (x, y) (not checked).
  std::uint8_t* At(int x, int y) const { return Row(y) + x * PixelBytes; }
  /// True when the view has pixels: not null and not empty.
  bool Valid() const { return Bits != nullptr && Width > 0 && Height > 0; }
};

}  // namespace lyth
