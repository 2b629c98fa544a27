// A view of pixel rows in memory: blue-green-red, 3 or 4 bytes a pixel, any row stride.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lyth {

struct TPixelView {
  std::uint8_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  std::ptrdiff_t Stride = 0;  // bytes from one row to the next
  int PixelBytes = 3;         // 3 (blue, green, red) or 4 (blue, green, red, unused)

  std::uint8_t* Row(int y) const { return Bits + y * Stride; }
  std::uint8_t* At(int x, int y) const { return Row(y) + x * PixelBytes; }
  bool Valid() const { return Bits != nullptr && Width > 0 && Height > 0; }
};

}  // namespace lyth
