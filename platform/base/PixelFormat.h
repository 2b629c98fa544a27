// The pixel formats of a bitmap and their sizes.
#pragma once

namespace lyth {

enum TPixelFormat { pf8bit, pf24bit, pf32bit };

constexpr int BitsPerPixel(TPixelFormat Format) {
  return Format == pf8bit ? 8 : Format == pf24bit ? 24 : 32;
}

}  // namespace lyth
