/*
 * Opens an X display and checks that its default visual can be drawn to before a backend is built
 * on it. OpenX11Backend connects, probes the pixel layout, and then either closes the display and
 * throws or hands it to a TX11BackendImpl; CreateX11Backend does this with the default options.
 */
#include "lyth/platform/x11/X11Backend.h"

#include <memory>
#include <string>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/x11/X11Pixels.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include "lyth/platform/x11/X11BackendImpl.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lyth {

using x11::TX11BackendImpl;

std::unique_ptr<TX11Backend> OpenX11Backend(const TX11Options& Options) {
  // Null makes XOpenDisplay read DISPLAY, and XDisplayName then reports the name it tried.
  const char* requested = Options.DisplayName.empty() ? nullptr : Options.DisplayName.c_str();
  Display* display = XOpenDisplay(requested);
  if (!display) {
    throw EPlatformError(std::string("cannot open X display \"") + XDisplayName(requested) +
                         "\": set DISPLAY to a running X server");
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  TXPixelLayout layout;
  // An image without data, made only to learn the bits per pixel, which can differ from the depth:
  // 24 is often stored in 32.
  XImage* probe = XCreateImage(display, visual, unsigned(DefaultDepth(display, screen)), ZPixmap, 0,
                               nullptr, 1, 1, 32, 0);
  if (probe) {
    layout.BitsPerPixel = probe->bits_per_pixel;
    XDestroyImage(probe);
  }
  layout.RedMask = std::uint32_t(visual->red_mask);
  layout.GreenMask = std::uint32_t(visual->green_mask);
  layout.BlueMask = std::uint32_t(visual->blue_mask);
  if (visual->c_class != TrueColor || !XLayoutSupported(layout)) {
    // The text is built before XCloseDisplay because it reads the display.
    const std::string message = "X display \"" + std::string(DisplayString(display)) +
                                "\" has an unsupported default visual (depth " +
                                std::to_string(DefaultDepth(display, screen)) + ", " +
                                std::to_string(layout.BitsPerPixel) +
                                " bits a pixel): a TrueColor screen of 8 to 32 bits is needed";
    XCloseDisplay(display);
    throw EPlatformError(message);
  }
  // From here the backend owns the connection; its destructor closes it.
  return std::make_unique<TX11BackendImpl>(display, Options);
}

std::unique_ptr<TBackend> CreateX11Backend() {
  return OpenX11Backend({});
}

}  // namespace lyth
