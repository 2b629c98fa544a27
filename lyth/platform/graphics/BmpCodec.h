// Reading and writing the BMP file format.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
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

// Where the pixels go: the memory for Bytes bytes of rows (it may raise to refuse them).
using TBmpPixels = std::function<Byte*(std::size_t Bytes)>;
// DecodeBmp, the rows written into the memory Pixels gives (asked once, after the header, the
// palette and the file's length have been checked, and not at all for an empty picture) instead
// of Bits, which stays empty: a caller that holds pixels of its own needs no second copy.
TDecodedBmp DecodeBmp(const Byte* Data, std::size_t Size, const std::string& SourceName,
                      const TBmpPixels& Pixels);

// Encodes width x height pixels of the given format (rows top-down, RowStrideOf apart) as a BMP
// file image: bottom-up rows, uncompressed, with a palette for pf8bit.
std::vector<Byte> EncodeBmp(int Width, int Height, TPixelFormat Format,
                            const std::array<TRGBQuad, 256>& Palette, const Byte* Bits);

}  // namespace lyth
