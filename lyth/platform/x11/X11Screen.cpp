#include "lyth/platform/x11/X11Screen.h"

#include <algorithm>
#include <cstring>

#include "lyth/platform/x11/X11Pixels.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include "lyth/platform/x11/X11BackendImpl.h"
#include "lyth/platform/x11/X11Errors.h"
#include "lyth/platform/x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lyth::x11 {

TSize TX11Screen::Size() {
  return backend_.ScreenSize();
}

// What a user sees: the root window's pixels, with our own windows from their surfaces on top
// (under a compositing manager or XWayland the root window does not hold them).
void TX11Screen::Read(const TRect& area, const TPixelView& dst) {
  if (area.IsEmpty() || !dst.Valid()) return;
  const TSize size = Size();
  const TRect visible = IntersectRect(area, {0, 0, size.cx, size.cy});
  if (visible != area) {
    for (int y = 0; y < dst.Height; ++y)
      std::memset(dst.Row(y), 0, std::size_t(dst.Width * dst.PixelBytes));
  }
  Display* display = backend_.Dpy();
  if (!visible.IsEmpty()) {
    XImage* image = nullptr;
    {
      TErrorTrap trap(display);
      image = XGetImage(display, backend_.Root(), visible.Left, visible.Top,
                        unsigned(visible.Width()), unsigned(visible.Height()), AllPlanes, ZPixmap);
      if (trap.Failed() && image) {
        XDestroyImage(image);
        image = nullptr;
      }
    }
    if (image) {
      TXPixelLayout layout = backend_.Layout();
      layout.BitsPerPixel = image->bits_per_pixel;
      layout.MsbFirst = image->byte_order == MSBFirst;
      if (XLayoutSupported(layout))
        UnpackPixels(layout, {reinterpret_cast<std::uint8_t*>(image->data), image->bytes_per_line},
                     0, 0, visible.Width(), visible.Height(), dst, visible.Left - area.Left,
                     visible.Top - area.Top);
      XDestroyImage(image);
    }
  }
  for (TX11Window* w : backend_.Stacked()) CopyWindowPixels(w->Client(), w->Bounds(), area, dst);
}

}  // namespace lyth::x11
