// Every picture the pack and its demo carry, painted from scratch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lyth::pictures {

enum class TPictureKind { Colour, Alpha, Opaque };

struct TPicture {
  std::string Path;  // relative to the source root, e.g. "lyth/controls/pictures/LYTHBUTTONRGB.bmp"
  int Width = 0;
  int Height = 0;
  TPictureKind Kind = TPictureKind::Opaque;
  std::vector<std::uint8_t> Bgr;  // rows top-down, 3 bytes a pixel
};

// All pictures in a fixed order; a colour map is always followed by its alpha map.
std::vector<TPicture> MakeAllPictures();

}  // namespace lyth::pictures
