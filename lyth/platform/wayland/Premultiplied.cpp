/*
 * Turns rendered window pixels into four-byte pixels for a compositor, either by a copy with full
 * alpha or by deriving alpha from the same picture drawn over black and over white. Both packers
 * use the same coordinates in source and destination, so every view must cover the area.
 */
#include "lyth/platform/wayland/Premultiplied.h"

#include <algorithm>

namespace lyth::wayland {

void PackOpaque(const TPixelView& Surface, const TRect& Area, const TPixelView& Dst) {
  for (int y = Area.Top; y < Area.Bottom; ++y) {
    const std::uint8_t* s = Surface.At(Area.Left, y);
    std::uint8_t* d = Dst.At(Area.Left, y);
    for (int x = Area.Left; x < Area.Right; ++x) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 255;
      s += Surface.PixelBytes;
      d += 4;
    }
  }
}

void PackPremultiplied(const TPixelView& OverBlack, const TPixelView& OverWhite, const TRect& Area,
                       const TPixelView& Dst) {
  for (int y = Area.Top; y < Area.Bottom; ++y) {
    const std::uint8_t* b = OverBlack.At(Area.Left, y);
    const std::uint8_t* w = OverWhite.At(Area.Left, y);
    std::uint8_t* d = Dst.At(Area.Left, y);
    for (int x = Area.Left; x < Area.Right; ++x) {
      int alpha[3];
      // 100 over black and 227 over white give alpha 128; equal values give 255. The clamp takes
      // up a white rendering darker than the black one.
      for (int c = 0; c < 3; ++c) alpha[c] = std::clamp(255 - (int(w[c]) - int(b[c])), 0, 255);
      const int lo = std::min({alpha[0], alpha[1], alpha[2]});
      const int hi = std::max({alpha[0], alpha[1], alpha[2]});
      // Alphas 100, 101 and 104 give 102; the first channel's colour then moves up by 1.
      const int a = (lo + hi + 1) / 2;
      for (int c = 0; c < 3; ++c) {
        // Over B the pack gives b + B (255 - alpha_c) / 255, the compositor colour + B (255 -
        // a) / 255: colour = b + (a - alpha_c) / 2 halves the difference at B = 0 and B = 255.
        const int shift = a - alpha[c];
        const int colour = int(b[c]) + shift / 2;
        // A premultiplied colour may not exceed its alpha.
        d[c] = std::uint8_t(std::clamp(colour, 0, a));
      }
      d[3] = std::uint8_t(a);
      b += OverBlack.PixelBytes;
      w += OverWhite.PixelBytes;
      d += 4;
    }
  }
}

std::uint8_t OverChannel(std::uint8_t Colour, std::uint8_t Alpha, std::uint8_t Background) {
  // pixman's MUL_UN8: t = x * y + 0x80; ((t >> 8) + t) >> 8.
  const unsigned t = unsigned(Background) * unsigned(255 - Alpha) + 0x80u;
  // Background 200 under alpha 128: t is 25528, and the product comes to 100.
  const unsigned v = unsigned(Colour) + (((t >> 8) + t) >> 8);
  return std::uint8_t(std::min(v, 255u));
}

}  // namespace lyth::wayland
