// 24-bit uncompressed BMP files: bottom-up rows padded to 4 bytes, no colour table.
#pragma once

#include <cstdint>
#include <vector>

namespace lyth::pictures {

// Bgr holds Width * Height pixels, rows top-down, 3 bytes a pixel.
std::vector<std::uint8_t> EncodeBmp24(int Width, int Height, const std::vector<std::uint8_t>& Bgr);

}  // namespace lyth::pictures
