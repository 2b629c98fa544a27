// Conversion between the platform's blue-green-red pixels and the pixel layout of an X server's
// TrueColor visual (any whole number of bytes a pixel, either byte order, any contiguous masks).
#pragma once

#include <cstddef>
#include <cstdint>

#include "lyth/platform/base/PixelView.h"

namespace lyth {

struct TXPixelLayout {
  int BitsPerPixel = 32;  // 8, 16, 24 or 32
  bool MsbFirst = false;  // byte order of a pixel in image memory
  std::uint32_t RedMask = 0xFF0000;
  std::uint32_t GreenMask = 0x00FF00;
  std::uint32_t BlueMask = 0x0000FF;
};

// Image memory in a server layout: rows of pixels with a stride in bytes.
struct TXImageRows {
  std::uint8_t* Bits = nullptr;
  std::ptrdiff_t Stride = 0;
};

// True when the layout can be converted: whole bytes a pixel and three contiguous, non-empty masks.
bool XLayoutSupported(const TXPixelLayout& Layout);

// Writes the Width x Height pixels of Src at (SX, SY) into Dst at (DX, DY). Channels narrower
// than 8 bits keep the high bits. All areas lie inside their images.
void PackPixels(const TPixelView& Src, int SX, int SY, int Width, int Height,
                const TXPixelLayout& Layout, TXImageRows Dst, int DX, int DY);

// Reads the Width x Height pixels of Src at (SX, SY) into Dst at (DX, DY). Channels narrower
// than 8 bits are scaled to 0..255; a fourth byte of Dst is written as 0.
void UnpackPixels(const TXPixelLayout& Layout, TXImageRows Src, int SX, int SY, int Width,
                  int Height, const TPixelView& Dst, int DX, int DY);

}  // namespace lyth
