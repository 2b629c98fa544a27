#include "lyth/platform/x11/X11Window.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lyth/platform/graphics/Gdi.h"
#include "lyth/platform/graphics/Icon.h"
#include "lyth/platform/x11/X11Pixels.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include "lyth/platform/x11/X11BackendImpl.h"
#include "lyth/platform/x11/X11Errors.h"
#include "lyth/platform/x11/X11Input.h"
#include "lyth/platform/x11/X11MoveLoop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace lyth::x11 {
namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kMadvPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kMadvPopulateWrite = 23;  // Linux's value, for older C library headers
#endif
// The rows of the plain image a window presents through until it has a shared one: 64 rows of
// a 375-pixel window are 96 KB, which stay in the caches from one band to the next.
constexpr int kBandRows = 64;
constexpr long kMwmHintsDecorations = 1L << 1;
constexpr long kMwmDecorAll = 1L << 0;
constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                               StructureNotifyMask | KeyPressMask | KeyReleaseMask;
constexpr unsigned kPointerEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

}  // namespace

TX11Window::TX11Window(TX11BackendImpl& backend, TNativeWindowClient& client,
                       const TNativeWindowParams& params)
    : backend_(backend),
      life_(backend.Life()),
      display_(backend.Dpy()),
      client_(client),
      bounds_(params.Bounds),
      popup_(params.Popup),
      decorated_(params.Decorated && !params.Popup) {
  XSetWindowAttributes a{};
  // No background: the server leaves exposed pixels alone and Expose is answered from the
  // surface, so a window never flashes a background colour.
  a.background_pixmap = None;
  a.border_pixel = 0;
  a.bit_gravity = NorthWestGravity;
  a.event_mask = kWindowEvents;
  a.override_redirect = popup_ ? True : False;
  a.save_under = popup_ ? True : False;
  id_ = XCreateWindow(
      display_, backend.Root(), bounds_.Left, bounds_.Top, unsigned(std::max(1, bounds_.Width())),
      unsigned(std::max(1, bounds_.Height())), 0, backend.Depth(), InputOutput, backend.Vis(),
      CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask | CWOverrideRedirect | CWSaveUnder,
      &a);
  backend_.Add(this);

  XClassHint cls{};
  char name[] = "lyth";
  char klass[] = "Lyth";
  cls.res_name = name;
  cls.res_class = klass;
  XSetClassHint(display_, id_, &cls);

  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = popup_ ? False : True;
  hints.initial_state = NormalState;
  XSetWMHints(display_, id_, &hints);

  // A popup is a hint (tooltip) or, when it takes the mouse, a menu.
  Atom type = backend_.A(!popup_             ? TX11BackendImpl::_NET_WM_WINDOW_TYPE_NORMAL
                         : params.TakesInput ? TX11BackendImpl::_NET_WM_WINDOW_TYPE_POPUP_MENU
                                             : TX11BackendImpl::_NET_WM_WINDOW_TYPE_TOOLTIP);
  XChangeProperty(display_, id_, backend_.A(TX11BackendImpl::_NET_WM_WINDOW_TYPE), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
  if (!popup_) {
    Atom protocols[] = {backend_.A(TX11BackendImpl::WM_DELETE_WINDOW)};
    XSetWMProtocols(display_, id_, protocols, 1);
    WriteSizeHints();
    WriteMotifHints();
  }
  SetTitle(params.Title);
  XFlush(display_);
}

TX11Window::~TX11Window() {
  if (life_.expired()) {
    // The connection was closed, and the server's window with it; only our memory is left.
    DropImage();
    return;
  }
  backend_.Remove(this);
  if (ConnectionLost()) {
    // The server is gone with everything it held for us; the image and the shared segment are
    // ours to free without a word to it.
    DropImage();
    return;
  }
  FreeImage();
  XDestroyWindow(display_, id_);
  XFlush(display_);
}

// The window manager is asked to keep the client area where the program puts it (static
// gravity, program and user position) and at the program's size.
void TX11Window::WriteSizeHints() {
  XSizeHints* h = XAllocSizeHints();
  h->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
  h->x = bounds_.Left;
  h->y = bounds_.Top;
  h->width = h->min_width = h->max_width = std::max(1, bounds_.Width());
  h->height = h->min_height = h->max_height = std::max(1, bounds_.Height());
  h->win_gravity = StaticGravity;
  XSetWMNormalHints(display_, id_, h);
  XFree(h);
}

void TX11Window::WriteMotifHints() {
  long hints[5] = {kMwmHintsDecorations, 0, decorated_ ? kMwmDecorAll : 0, 0, 0};
  Atom atom = backend_.A(TX11BackendImpl::_MOTIF_WM_HINTS);
  XChangeProperty(display_, id_, atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
}

void TX11Window::WriteNetState() {
  Atom state = backend_.A(TX11BackendImpl::_NET_WM_STATE);
  Atom above = backend_.A(TX11BackendImpl::_NET_WM_STATE_ABOVE);
  if (mapped_) {
    // A managed window's state belongs to the window manager: ask it.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id_;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = topmost_ ? kNetWmStateAdd : kNetWmStateRemove;
    e.xclient.data.l[1] = long(above);
    e.xclient.data.l[3] = 1;
    XSendEvent(display_, backend_.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
  } else if (topmost_) {
    XChangeProperty(display_, id_, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&above), 1);
  } else {
    XDeleteProperty(display_, id_, state);
  }
}

void TX11Window::SetBounds(const TRect& Bounds) {
  bounds_ = Bounds;
  if (!Live()) return;
  if (!popup_) WriteSizeHints();
  XMoveResizeWindow(display_, id_, bounds_.Left, bounds_.Top,
                    unsigned(std::max(1, bounds_.Width())),
                    unsigned(std::max(1, bounds_.Height())));
  // An empty window cannot exist on X: it stays unmapped until it has an area again.
  SetVisible(visible_, false);
  XFlush(display_);
}

void TX11Window::SetVisible(bool Visible, bool Activate) {
  visible_ = Visible;
  if (!Live()) return;
  const bool map = Visible && !bounds_.IsEmpty();
  if (map == mapped_) return;
  mapped_ = map;
  if (map) {
    if (popup_) {
      XMapRaised(display_, id_);
    } else {
      // User time 0 asks the window manager not to give the window the focus.
      long userTime = 0;
      if (Activate)
        XDeleteProperty(display_, id_, backend_.A(TX11BackendImpl::_NET_WM_USER_TIME));
      else
        XChangeProperty(display_, id_, backend_.A(TX11BackendImpl::_NET_WM_USER_TIME), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<unsigned char*>(&userTime), 1);
      if (Activate)
        XMapRaised(display_, id_);
      else
        XMapWindow(display_, id_);
    }
  } else if (popup_) {
    XUnmapWindow(display_, id_);
  } else {
    XWithdrawWindow(display_, id_, DefaultScreen(display_));
  }
  // Unmapped, the window's pixels are gone: only a present after the next mapping shows them.
  if (!map) wholeShownSerial_ = 0;
  XFlush(display_);
}

void TX11Window::SetTopmost(bool Topmost) {
  topmost_ = Topmost;
  if (!Live()) return;
  if (popup_) {
    if (Topmost && mapped_) XRaiseWindow(display_, id_);
  } else {
    WriteNetState();
  }
  XFlush(display_);
}

void TX11Window::SetDecorated(bool Decorated) {
  if (popup_) return;
  decorated_ = Decorated;
  if (!Live()) return;
  WriteMotifHints();
  XFlush(display_);
}

void TX11Window::SetTitle(const std::string& Title) {
  if (!Live()) return;
  XStoreName(display_, id_, Title.c_str());
  XChangeProperty(display_, id_, backend_.A(TX11BackendImpl::_NET_WM_NAME),
                  backend_.A(TX11BackendImpl::UTF8_STRING), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Title.data()), int(Title.size()));
  XFlush(display_);
}

// _NET_WM_ICON: the width, the height, then the pixels as 0xAARRGGBB, row after row, each a
// CARDINAL (Xlib takes format-32 data as an array of long). An icon too large for one request
// is left out.
void TX11Window::SetIcon(const TIcon& Icon) {
  if (!Live() || popup_) return;
  const Atom atom = backend_.A(TX11BackendImpl::_NET_WM_ICON);
  const std::vector<std::uint32_t> argb = Icon.Argb();
  const long maxRequest = XExtendedMaxRequestSize(display_) > 0
                              ? XExtendedMaxRequestSize(display_)
                              : XMaxRequestSize(display_);  // in 4-byte units
  if (Icon.Empty() || long(argb.size()) + 2 > maxRequest - 8) {
    XDeleteProperty(display_, id_, atom);
  } else {
    std::vector<long> data;
    data.reserve(argb.size() + 2);
    data.push_back(Icon.Width());
    data.push_back(Icon.Height());
    for (std::uint32_t p : argb) data.push_back(long(p));
    XChangeProperty(display_, id_, atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  }
  XFlush(display_);
}

void TX11Window::FreeImage() {
  if (image_) {
    WaitImage();
    XShmDetach(display_, &shm_);
    XSync(display_, False);
  }
  DropImage();
}

void TX11Window::DropImage() {
  if (image_) {
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
  shmBusy_ = false;
  DropBand();
}

void TX11Window::DropBand() {
  if (!band_) return;
  XDestroyImage(band_);  // frees the rows too
  band_ = nullptr;
}

// The server may still read a shared image that was put: wait before writing into it again.
void TX11Window::WaitImage() {
  if (!shmBusy_) return;
  XSync(display_, False);
  shmBusy_ = false;
}

bool TX11Window::EnsureSharedImage(int width, int height) {
  if (image_ && image_->width == width && image_->height == height) return true;
  FreeImage();
  if (!backend_.Shm()) return false;
  image_ = XShmCreateImage(display_, backend_.Vis(), unsigned(backend_.Depth()), ZPixmap, nullptr,
                           &shm_, unsigned(width), unsigned(height));
  if (image_) {
    const std::size_t size = std::size_t(image_->bytes_per_line) * std::size_t(height);
    shm_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    void* address = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    bool attached = false;
    if (address != reinterpret_cast<void*>(-1)) {
      // The segment's pages made at once rather than one fault at a time while a present fills
      // them (kernels before 5.14 refuse, and the faults do it as before).
      madvise(address, size, kMadvPopulateWrite);
      shm_.shmaddr = image_->data = static_cast<char*>(address);
      shm_.readOnly = False;
      TErrorTrap trap(display_);
      XShmAttach(display_, &shm_);
      attached = !trap.Failed();
      if (!attached) shmdt(address);
    }
    // Marked for removal now: the segment goes away once both sides have detached.
    if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (attached) {
      DropBand();
      return true;
    }
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
  backend_.DisableShm();
  return false;
}

bool TX11Window::EnsureBand(int width) {
  if (band_ && band_->width == width) return true;
  DropBand();
  band_ = XCreateImage(display_, backend_.Vis(), unsigned(backend_.Depth()), ZPixmap, 0, nullptr,
                       unsigned(width), unsigned(kBandRows), 32, 0);
  if (!band_) return false;
  band_->data = static_cast<char*>(
      std::calloc(std::size_t(band_->bytes_per_line) * std::size_t(kBandRows), 1));
  if (!band_->data) {
    XDestroyImage(band_);
    band_ = nullptr;
    return false;
  }
  return true;
}

void TX11Window::PrepareSharedImage() {
  if (!Live() || !mapped_ || image_ || !backend_.Shm()) return;
  EnsureSharedImage(bounds_.Width(), bounds_.Height());
}

void TX11Window::Present(const TRect& Area) {
  if (!Live()) return;
  if (!mapped_) return;  // the Expose of the next mapping shows the surface
  const TPixelView surface = client_.NativeSurface();
  if (!surface.Valid()) return;
  const TRect area = IntersectRect(Area, {0, 0, std::min(surface.Width, bounds_.Width()),
                                          std::min(surface.Height, bounds_.Height())});
  if (area.IsEmpty()) return;
  // A shared image of another size (the window was resized) goes; the next wait makes one again.
  if (image_ && (image_->width != bounds_.Width() || image_->height != bounds_.Height()))
    FreeImage();
  if (!image_ && !EnsureBand(bounds_.Width())) return;
  // Every pixel of the window (as far as the surface reaches) is in this present: an Expose
  // the server sent before it processed the first put is answered by it.
  const bool whole = area == IntersectRect({0, 0, bounds_.Width(), bounds_.Height()},
                                           {0, 0, surface.Width, surface.Height});
  if (whole) wholeShownSerial_ = NextRequest(display_);
  if (image_) {
    WaitImage();
    PackPixels(surface, area.Left, area.Top, area.Width(), area.Height(), backend_.Layout(),
               {reinterpret_cast<std::uint8_t*>(image_->data), image_->bytes_per_line}, area.Left,
               area.Top);
    XShmPutImage(display_, id_, backend_.Gc(), image_, area.Left, area.Top, area.Left, area.Top,
                 unsigned(area.Width()), unsigned(area.Height()), False);
    shmBusy_ = true;
  } else {
    // Band by band: each put copies the band into the request, so the band is free again at
    // once and nothing waits for the server.
    for (int top = area.Top; top < area.Bottom; top += kBandRows) {
      const int rows = std::min(kBandRows, area.Bottom - top);
      PackPixels(surface, area.Left, top, area.Width(), rows, backend_.Layout(),
                 {reinterpret_cast<std::uint8_t*>(band_->data), band_->bytes_per_line}, area.Left,
                 0);
      XPutImage(display_, id_, backend_.Gc(), band_, area.Left, 0, area.Left, top,
                unsigned(area.Width()), unsigned(rows));
    }
  }
  XFlush(display_);
}

void TX11Window::AnswerExpose(const TRect& Area, unsigned long Serial) {
  if (wholeShownSerial_ != 0 && Serial < wholeShownSerial_) return;
  Present(Area);
}

void TX11Window::RunMoveLoop() {
  if (!Live()) return;
  TX11MoveLoop(backend_).Run(*this);
}

void TX11Window::SetCapture(bool Captured) {
  if (!Live()) return;
  if (Captured)
    XGrabPointer(display_, id_, False, kPointerEvents, GrabModeAsync, GrabModeAsync, None, None,
                 CurrentTime);
  else
    XUngrabPointer(display_, CurrentTime);
  XFlush(display_);
}

void TX11Window::SetCursor(TCursor Cursor) {
  if (Cursor == cursor_) return;
  cursor_ = Cursor;
  if (!Live()) return;
  const ::Cursor shape = backend_.CursorOf(FontCursorShape(Cursor));
  if (shape)
    XDefineCursor(display_, id_, shape);
  else
    XUndefineCursor(display_, id_);
  XFlush(display_);
}

void TX11Window::CheckMoved() {
  if (!Live()) return;
  if (popup_) return;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display_, id_, backend_.Root(), 0, 0, &x, &y, &child)) return;
  if (x == bounds_.Left && y == bounds_.Top) return;
  SetPosition(x, y);
  client_.NativeMoved(x, y);
}

}  // namespace lyth::x11
