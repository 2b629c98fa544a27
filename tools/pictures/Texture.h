// The panel texture: pale yellow-green crumpled paper that tiles seamlessly.
#pragma once

#include <cstdint>
#include <vector>

namespace lyth::pictures {

// Size x Size pixels, blue-green-red rows top-down; every field in it repeats with period Size.
std::vector<std::uint8_t> PaperTexture(int Size);

}  // namespace lyth::pictures
