/*
 * Converts rectangles of pixels between blue-green-red bytes and a server layout given by channel
 * masks, pixel size and byte order. Each mask is split into a shift, a width and a maximum, which
 * the narrowing and widening helpers use to place or extract a channel. Layouts that already match
 * byte for byte are copied without that arithmetic. The conversions do not check the layout
 * themselves, so XLayoutSupported must have accepted it first.
 */
#include "lyth/platform/x11/X11Pixels.h"

#include <bit>
#include <cstring>

namespace lyth {
namespace {

// For the mask 0xF800, Shift is 11, Bits is 5 and Max is 31.
struct TChannel {
  int Shift = 0;
  int Bits = 0;
  std::uint32_t Max = 0;
};

TChannel Channel(std::uint32_t mask) {
  TChannel c;
  // countr_zero of 0 is 32, and shifting a 32-bit value by that much is undefined.
  if (mask == 0) return c;
  c.Shift = std::countr_zero(mask);
  c.Max = mask >> c.Shift;
  c.Bits = std::popcount(c.Max);
  return c;
}

bool Contiguous(std::uint32_t mask) {
  if (mask == 0) return false;
  std::uint32_t m = mask >> std::countr_zero(mask);
  // A run of ones from bit 0 shares no bit with its successor: 0x1F & 0x20 is 0, but 0xF0F & 0xF10
  // is 0xF00, which reveals the gap.
  return (m & (m + 1)) == 0;
}

// The layout whose pixels are the platform's own bytes: blue, green, red (and an unused byte).
bool IsBgr(const TXPixelLayout& l) {
  return !l.MsbFirst && (l.BitsPerPixel == 24 || l.BitsPerPixel == 32) && l.RedMask == 0xFF0000 &&
         l.GreenMask == 0x00FF00 && l.BlueMask == 0x0000FF;
}

std::uint32_t Narrow(std::uint8_t value, const TChannel& c) {
  // With 5 bits 0xFF becomes 31; with 10 bits it becomes 0x3FC, the low bits staying 0.
  std::uint32_t v =
      c.Bits <= 8 ? std::uint32_t(value) >> (8 - c.Bits) : std::uint32_t(value) << (c.Bits - 8);
  return v << c.Shift;
}

std::uint8_t Widen(std::uint32_t pixel, const TChannel& c) {
  std::uint32_t v = (pixel >> c.Shift) & c.Max;
  if (c.Bits >= 8) return std::uint8_t(v >> (c.Bits - 8));
  // Scales with rounding, so full intensity stays full: of 5 bits, 31 gives 255 and 16 gives 4095
  // / 31 = 132. Max must not be 0 here.
  return std::uint8_t((v * 255 + c.Max / 2) / c.Max);
}

}  // namespace

bool XLayoutSupported(const TXPixelLayout& Layout) {
  const int bpp = Layout.BitsPerPixel;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (!Contiguous(Layout.RedMask) || !Contiguous(Layout.GreenMask) || !Contiguous(Layout.BlueMask))
    return false;
  // Computed in 64 bits because a shift by 32 would not fit a 32-bit value. No mask may reach
  // beyond the pixel.
  const std::uint64_t limit = (std::uint64_t(1) << bpp) - 1;
  return (Layout.RedMask | Layout.GreenMask | Layout.BlueMask) <= limit;
}

void PackPixels(const TPixelView& Src, int SX, int SY, int Width, int Height,
                const TXPixelLayout& Layout, TXImageRows Dst, int DX, int DY) {
  const int bytes = Layout.BitsPerPixel / 8;
  // Width must be positive because the last pixel is written outside the loop. The byte order
  // matters since the mask below clears the highest byte, which is the fourth in memory only on a
  // little-endian machine.
  if (std::endian::native == std::endian::little && IsBgr(Layout) && bytes == 4 &&
      Src.PixelBytes == 3 && Width > 0) {
    // Four bytes read a pixel (the next pixel's first byte among them, cleared), four written;
    // the last pixel of a row, which may end the source, byte by byte.
    for (int y = 0; y < Height; ++y) {
      const std::uint8_t* s = Src.At(SX, SY + y);
      std::uint8_t* d = Dst.Bits + (DY + y) * Dst.Stride + DX * 4;
      for (int x = 0; x + 1 < Width; ++x, s += 3, d += 4) {
        std::uint32_t pixel;
        // memcpy, because a source advancing by 3 bytes is not aligned for 32-bit reads.
        std::memcpy(&pixel, s, 4);
        pixel &= 0x00FFFFFFu;
        std::memcpy(d, &pixel, 4);
      }
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 0;
    }
    return;
  }
  // Takes the remaining matching cases, 24-bit images or 4-byte sources; copying byte by byte
  // works on any host.
  if (IsBgr(Layout)) {
    for (int y = 0; y < Height; ++y) {
      const std::uint8_t* s = Src.At(SX, SY + y);
      std::uint8_t* d = Dst.Bits + (DY + y) * Dst.Stride + DX * bytes;
      for (int x = 0; x < Width; ++x, s += Src.PixelBytes, d += bytes) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        if (bytes == 4) d[3] = 0;
      }
    }
    return;
  }
  const TChannel r = Channel(Layout.RedMask), g = Channel(Layout.GreenMask),
                 b = Channel(Layout.BlueMask);
  for (int y = 0; y < Height; ++y) {
    const std::uint8_t* s = Src.At(SX, SY + y);
    std::uint8_t* d = Dst.Bits + (DY + y) * Dst.Stride + DX * bytes;
    for (int x = 0; x < Width; ++x, s += Src.PixelBytes, d += bytes) {
      const std::uint32_t pixel = Narrow(s[0], b) | Narrow(s[1], g) | Narrow(s[2], r);
      for (int i = 0; i < bytes; ++i) {
        // The most significant byte goes first when MsbFirst is set: a 16-bit 0xF800 is stored as
        // F8 00, otherwise as 00 F8.
        const int byte = Layout.MsbFirst ? bytes - 1 - i : i;
        d[i] = std::uint8_t(pixel >> (8 * byte));
      }
    }
  }
}

void UnpackPixels(const TXPixelLayout& Layout, TXImageRows Src, int SX, int SY, int Width,
                  int Height, const TPixelView& Dst, int DX, int DY) {
  const int bytes = Layout.BitsPerPixel / 8;
  const bool bgr = IsBgr(Layout);
  const TChannel r = Channel(Layout.RedMask), g = Channel(Layout.GreenMask),
                 b = Channel(Layout.BlueMask);
  for (int y = 0; y < Height; ++y) {
    const std::uint8_t* s = Src.Bits + (SY + y) * Src.Stride + SX * bytes;
    std::uint8_t* d = Dst.At(DX, DY + y);
    for (int x = 0; x < Width; ++x, s += bytes, d += Dst.PixelBytes) {
      if (bgr) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      } else {
        // The value is assembled by shifts, so the result does not depend on the host's byte
        // order.
        std::uint32_t pixel = 0;
        for (int i = 0; i < bytes; ++i) {
          const int byte = Layout.MsbFirst ? bytes - 1 - i : i;
          pixel |= std::uint32_t(s[i]) << (8 * byte);
        }
        d[0] = Widen(pixel, b);
        d[1] = Widen(pixel, g);
        d[2] = Widen(pixel, r);
      }
      if (Dst.PixelBytes == 4) d[3] = 0;
    }
  }
}

}  // namespace lyth
