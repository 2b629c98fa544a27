// Reading and writing the BMP file format.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth {

struct TDecodedBmp {
  int Width = 0;
  int Height = 0;
  TPixelFormat Format = pf24bit;
  std::array<TRGBQuad, 256> Palette{};
  // Rows top-down, RowStrideOf(Width, Format) bytes apart (the TBitmap layout).
  std::vector<Byte> Bits;
};

// Decodes a BMP file image. Raises EInvalidGraphic naming SourceName and what is wrong: not a
// bitmap, truncated, negative or impossibly large size, unsupported depth or compression.
TDecodedBmp DecodeBmp(const Byte* Data, std::size_t Size, const std::string& SourceName);

// Encodes width x height pixels of the given format (rows top-down, RowStrideOf apart) as a BMP
// file image: bottom-up rows, uncompressed, with a palette for pf8bit.
std::vector<Byte> EncodeBmp(int Width, int Height, TPixelFormat Format,
                            const std::array<TRGBQuad, 256>& Palette, const Byte* Bits);

}  // namespace lyth
