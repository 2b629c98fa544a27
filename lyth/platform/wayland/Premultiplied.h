// Pixels for a compositor: the window's 24-bit surface as the 32-bit words of wl_shm's formats
// (little-endian XRGB8888 and ARGB8888: blue, green, red, then unused or alpha), and a
// translucent window's two renderings as one premultiplied ARGB picture.
#pragma once

#include <cstdint>

#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"

namespace lyth::wayland {

// Copies Area of Surface (3 or 4 bytes a pixel) into Dst (4 bytes a pixel), alpha 255.
void PackOpaque(const TPixelView& Surface, const TRect& Area, const TPixelView& Dst);

// A translucent window painted over black (OverBlack) and over white (OverWhite): since every
// blend of the pack is linear in what lies beneath, up to its rounding, each channel over a
// background B is OverBlack + B * (255 - alpha) / 255, where 255 - alpha is OverWhite - OverBlack.
// Dst gets, for Area, the alpha (the three channels' middle value) and the colour premultiplied
// by it (OverBlack, moved by half of what the channel's own alpha differs from the pixel's, so
// that the error is spread over the backgrounds), which a compositor lays over what lies beneath
// with Porter-Duff "over". Over any background the result is the pack's own blend within 1.
void PackPremultiplied(const TPixelView& OverBlack, const TPixelView& OverWhite, const TRect& Area,
                       const TPixelView& Dst);

// The compositor's "over" of one premultiplied pixel channel onto an opaque background channel,
// as pixman computes it (the rounded product): Colour + Background * (255 - Alpha) / 255.
std::uint8_t OverChannel(std::uint8_t Colour, std::uint8_t Alpha, std::uint8_t Background);

}  // namespace lyth::wayland
