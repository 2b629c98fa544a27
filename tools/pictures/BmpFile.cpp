/*
 * Writes a whole BMP file into memory: 54 bytes of headers, then the pixel rows. The two Put
 * helpers append numbers low byte first, as the format wants whatever the machine's own byte
 * order. EncodeBmp24 relies on the caller for a Bgr of full size and does not check it.
 */
#include "tools/pictures/BmpFile.h"

namespace lyth::pictures {

namespace {

void Put16(std::vector<std::uint8_t>& Out, std::uint32_t V) {
  Out.push_back(static_cast<std::uint8_t>(V));
  Out.push_back(static_cast<std::uint8_t>(V >> 8));
}

// Low half first: 0x12345678 goes out as 78 56 34 12.
void Put32(std::vector<std::uint8_t>& Out, std::uint32_t V) {
  Put16(Out, V & 0xffffu);
  Put16(Out, V >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(int Width, int Height, const std::vector<std::uint8_t>& Bgr) {
  // Rounds the row up to a multiple of 4: a width of 5 gives 15 bytes and a stride of 16, a width
  // of 4 stays at 12.
  const std::uint32_t Stride = (static_cast<std::uint32_t>(Width) * 3 + 3) & ~3u;
  const std::uint32_t ImageSize = Stride * static_cast<std::uint32_t>(Height);
  std::vector<std::uint8_t> Out;
  Out.reserve(54 + ImageSize);
  Out.push_back('B');
  Out.push_back('M');
  Put32(Out, 54 + ImageSize);  // file size
  Put32(Out, 0);               // reserved
  Put32(Out, 54);              // offset of the pixels
  Put32(Out, 40);              // info header size
  Put32(Out, static_cast<std::uint32_t>(Width));
  Put32(Out, static_cast<std::uint32_t>(Height));  // positive: bottom-up
  Put16(Out, 1);                                   // planes
  Put16(Out, 24);                                  // bits per pixel
  Put32(Out, 0);                                   // BI_RGB
  Put32(Out, ImageSize);
  Put32(Out, 2835);  // 72 dots per inch, both ways
  Put32(Out, 2835);
  Put32(Out, 0);  // colours used
  Put32(Out, 0);  // important colours
  // The input is top-down and the file bottom-up, so the last row goes first.
  for (int y = Height - 1; y >= 0; --y) {
    const std::size_t Row = static_cast<std::size_t>(y) * Width * 3;
    Out.insert(
        Out.end(), Bgr.begin() + static_cast<std::ptrdiff_t>(Row),
        Bgr.begin() + static_cast<std::ptrdiff_t>(Row + static_cast<std::size_t>(Width) * 3));
    for (std::uint32_t p = static_cast<std::uint32_t>(Width) * 3; p < Stride; ++p) Out.push_back(0);
  }
  return Out;
}

}  // namespace lyth::pictures
