// What the X11 tests read back from the server through a connection of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "lyth/platform/base/Types.h"
#include "lyth/platform/x11/X11Pixels.h"

// Xlib last: its macros (None, Bool, ...) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lyth::testing {

// The server's pixels of `area` of a window, as blue-green-red triples row after row.
inline std::vector<std::uint8_t> ServerPixels(Display* Probe, Window W, const TRect& Area) {
  XImage* image = XGetImage(Probe, W, Area.Left, Area.Top, unsigned(Area.Width()),
                            unsigned(Area.Height()), AllPlanes, ZPixmap);
  if (!image) return {};
  Visual* visual = DefaultVisual(Probe, DefaultScreen(Probe));
  TXPixelLayout layout;
  layout.BitsPerPixel = image->bits_per_pixel;
  layout.MsbFirst = image->byte_order == MSBFirst;
  layout.RedMask = std::uint32_t(visual->red_mask);
  layout.GreenMask = std::uint32_t(visual->green_mask);
  layout.BlueMask = std::uint32_t(visual->blue_mask);
  std::vector<std::uint8_t> out(std::size_t(Area.Width() * Area.Height() * 3));
  UnpackPixels(layout, {reinterpret_cast<std::uint8_t*>(image->data), image->bytes_per_line}, 0, 0,
               Area.Width(), Area.Height(),
               {out.data(), Area.Width(), Area.Height(), Area.Width() * 3, 3}, 0, 0);
  XDestroyImage(image);
  return out;
}

// A window property of 32-bit items (empty when it is missing).
inline std::vector<long> LongProperty(Display* Probe, Window W, const char* Name) {
  Atom atom = XInternAtom(Probe, Name, False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(Probe, W, atom, 0, 64, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      format == 32) {
    auto* values = reinterpret_cast<long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

}  // namespace lyth::testing
