// Sizes the platform refuses, stated once.
#pragma once

#include <cstddef>

namespace lyth {

// The largest pixel array of one picture (rows padded), whether made in memory, read from a BMP
// file or written to one. Larger sizes raise EInvalidGraphic ("bitmap too large (W x H)").
constexpr std::size_t kMaxBitmapBytes = std::size_t(256) << 20;

}  // namespace lyth
