#include "platform/x11/X11Backend.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Gdi.h"
#include "platform/x11/X11Pixels.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace lyth {
namespace {

// Xlib reports errors through process-wide handlers, so their state is process-wide too.
// Protocol errors inside a trap (shared memory attach, screen reads, checks of windows that may
// be gone) are counted; any other one is printed and otherwise ignored.
int gTrapDepth = 0;
int gTrappedErrors = 0;
// Set when the connection to the server broke: nothing may talk to the server any more.
bool gConnectionLost = false;

int OnXError(Display* display, XErrorEvent* error) {
  if (gTrapDepth > 0) {
    ++gTrappedErrors;
    return 0;
  }
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text,
               int(error->request_code), int(error->minor_code), error->resourceid);
  return 0;
}

// Xlib does not let a program continue after an I/O error: the handler must not return. The
// program ends with a message and exit status 1; destructors that run at exit see
// gConnectionLost and leave the dead connection alone.
int OnXIOError(Display*) {
  gConnectionLost = true;
  std::fputs("lost connection to the X server\n", stderr);
  std::fflush(stderr);
  std::exit(1);
}

// Counts the protocol errors of the requests made while it lives (it syncs before and after).
class TErrorTrap {
 public:
  explicit TErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    ++gTrapDepth;
    start_ = gTrappedErrors;
  }
  ~TErrorTrap() { --gTrapDepth; }
  bool Failed() {
    XSync(display_, False);
    return gTrappedErrors != start_;
  }

 private:
  Display* display_;
  int start_ = 0;
};

constexpr long kMwmHintsDecorations = 1L << 1;
constexpr long kMwmDecorAll = 1L << 0;
constexpr long kNetWmMoveResizeMove = 8;
constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr unsigned kAnyButtonMask = Button1Mask | Button2Mask | Button3Mask;
constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                               StructureNotifyMask;
constexpr unsigned kPointerEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
// Two presses of one button closer than this (time and distance) make a double click.
constexpr Time kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

TShiftState ShiftFromState(unsigned state) {
  TShiftState s;
  if (state & ShiftMask) s.Include(ssShift);
  if (state & ControlMask) s.Include(ssCtrl);
  if (state & Mod1Mask) s.Include(ssAlt);
  if (state & Button1Mask) s.Include(ssLeft);
  if (state & Button2Mask) s.Include(ssMiddle);
  if (state & Button3Mask) s.Include(ssRight);
  return s;
}

// Buttons 1..3 are left, middle and right; 4..7 are the wheels and other buttons are ignored.
bool MouseButton(unsigned button, TMouseButton& result, unsigned& mask) {
  switch (button) {
    case Button1:
      result = mbLeft;
      mask = Button1Mask;
      return true;
    case Button2:
      result = mbMiddle;
      mask = Button2Mask;
      return true;
    case Button3:
      result = mbRight;
      mask = Button3Mask;
      return true;
    default:
      return false;
  }
}

class TX11BackendImpl;

class TX11Window final : public TNativeWindow {
 public:
  TX11Window(TX11BackendImpl& backend, TNativeWindowClient& client,
             const TNativeWindowParams& params);
  ~TX11Window() override;

  void SetBounds(const TRect& Bounds) override;
  TRect Bounds() override { return bounds_; }
  void SetVisible(bool Visible, bool Activate) override;
  bool IsVisible() override { return visible_; }
  void SetTopmost(bool Topmost) override;
  void SetDecorated(bool Decorated) override;
  void SetTitle(const std::string& Title) override;
  void Present(const TRect& Area) override;
  void RunMoveLoop() override;
  void SetCapture(bool Captured) override;

  Window Id() const { return id_; }
  bool Popup() const { return popup_; }
  // False once the backend (and with it the connection) is gone or the connection broke: the
  // window then leaves the server alone. Windows can outlive their backend when a program leaves
  // both to the exit, where the order in which they go is not the program's.
  bool Live() const { return !life_.expired() && !gConnectionLost; }
  TNativeWindowClient& Client() { return client_; }
  // The window was moved by us (move loop): remember where, without telling the client.
  void SetPosition(int left, int top) {
    bounds_ = bounds_.Offset(left - bounds_.Left, top - bounds_.Top);
  }
  // The server says the window may have moved: find out where and tell the client.
  void CheckMoved();

 private:
  void WriteSizeHints();
  void WriteMotifHints();
  void WriteNetState();
  bool EnsureImage(int width, int height);
  void FreeImage();
  void WaitImage();

  TX11BackendImpl& backend_;
  std::weak_ptr<int> life_;
  Display* display_;
  TNativeWindowClient& client_;
  Window id_ = 0;
  TRect bounds_;
  bool popup_;
  bool decorated_;
  bool topmost_ = false;
  bool visible_ = false;
  bool mapped_ = false;
  // The staging image that presenting converts into; shared with the server under MIT-SHM.
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shmImage_ = false;
  bool shmBusy_ = false;
};

class TX11Screen final : public TScreenDevice {
 public:
  explicit TX11Screen(TX11BackendImpl& backend) : backend_(backend) {}
  TSize Size() override;
  void Read(const TRect& area, const TPixelView& dst) override;
  // The real screen is not ours to write on: drawing on the screen context changes nothing.
  void Write(const TRect&, const TPixelView&) override {}

 private:
  TX11BackendImpl& backend_;
};

class TX11BackendImpl final : public TX11Backend {
 public:
  TX11BackendImpl(Display* display, const TX11Options& options);
  ~TX11BackendImpl() override;

  std::unique_ptr<TNativeWindow> CreateNativeWindow(TNativeWindowClient& Client,
                                                    const TNativeWindowParams& Params) override {
    return std::make_unique<TX11Window>(*this, Client, Params);
  }
  TScreenDevice& Screen() override { return screen_; }
  TPoint CursorPos() override;
  std::uint64_t NowMs() override {
    using namespace std::chrono;
    return std::uint64_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  bool DispatchEvents(int TimeoutMs) override;
  bool Broken() override { return gConnectionLost; }

  Display* XDisplay() override { return display_; }
  unsigned long XWindowOf(TNativeWindow& Window) override {
    auto* w = dynamic_cast<TX11Window*>(&Window);
    return w ? w->Id() : 0;
  }
  bool UsesShm() override { return shm_; }
  void SetOwnMoveLoop(bool Own) override { ownMoveLoop_ = Own; }
  void SetMoveLoopHook(std::function<void(int Step)> Hook) override { hook_ = std::move(Hook); }

  // For windows and the screen.
  Display* Dpy() const { return display_; }
  Window Root() const { return root_; }
  Visual* Vis() const { return visual_; }
  int Depth() const { return depth_; }
  GC Gc() const { return gc_; }
  const TXPixelLayout& Layout() const { return layout_; }
  bool Shm() const { return shm_; }
  void DisableShm() { shm_ = false; }
  Atom A(int index) const { return atoms_[index]; }
  void Add(TX11Window* w) { windows_[w->Id()] = w; }
  void Remove(TX11Window* w);
  TSize ScreenSize() const {
    return {DisplayWidth(display_, screenNumber_), DisplayHeight(display_, screenNumber_)};
  }
  // Our visible windows from the bottom of the stack to the top.
  std::vector<TX11Window*> Stacked();
  void MoveLoop(TX11Window& w);
  // Expires when the backend goes (TX11Window::Live).
  std::weak_ptr<int> Life() const { return life_; }

  enum {
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    _MOTIF_WM_HINTS,
    _NET_WM_NAME,
    UTF8_STRING,
    _NET_SUPPORTED,
    _NET_SUPPORTING_WM_CHECK,
    _NET_WM_MOVERESIZE,
    _NET_WM_STATE,
    _NET_WM_STATE_ABOVE,
    _NET_WM_WINDOW_TYPE,
    _NET_WM_WINDOW_TYPE_NORMAL,
    _NET_WM_WINDOW_TYPE_TOOLTIP,
    _NET_WM_USER_TIME,
    kAtomCount
  };

 private:
  // Delivers one event; true when it reached a window.
  bool Handle(XEvent& e);
  bool WmSupportsMoveResize();
  bool QueryPointer(int& x, int& y, unsigned& mask);
  // Waits for the connection to have input (or TimeoutMs; negative waits for good).
  void Wait(int TimeoutMs);
  // During a move loop: the loop's own events are handled by it, paints and moves here, and
  // everything else waits until the loop has ended.
  void HandleInMoveLoop(XEvent& e, std::vector<XEvent>& deferred);

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  Display* display_;
  int screenNumber_;
  Window root_;
  Visual* visual_;
  int depth_;
  GC gc_;
  TXPixelLayout layout_;
  bool shm_ = false;
  bool ownMoveLoop_;
  std::function<void(int)> hook_;
  Atom atoms_[kAtomCount] = {};
  std::unordered_map<Window, TX11Window*> windows_;
  TX11Screen screen_{*this};
  XErrorHandler oldErrorHandler_;
  XIOErrorHandler oldIOErrorHandler_;
  struct {
    Window Id = 0;
    unsigned Button = 0;
    Time When = 0;
    int X = 0, Y = 0;
    bool WasDouble = false;
  } lastPress_;
};

// ---------------------------------------------------------------------------------------------
// Windows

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

  Atom type = backend_.A(popup_ ? TX11BackendImpl::_NET_WM_WINDOW_TYPE_TOOLTIP
                                : TX11BackendImpl::_NET_WM_WINDOW_TYPE_NORMAL);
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
    if (image_) {
      if (shmImage_) {
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
      }
      XDestroyImage(image_);
    }
    return;
  }
  backend_.Remove(this);
  if (gConnectionLost) return;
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

void TX11Window::FreeImage() {
  if (!image_) return;
  if (shmImage_) {
    WaitImage();
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
  }
  XDestroyImage(image_);
  image_ = nullptr;
  shmImage_ = false;
}

// The server may still read a shared image that was put: wait before writing into it again.
void TX11Window::WaitImage() {
  if (!shmBusy_) return;
  XSync(display_, False);
  shmBusy_ = false;
}

bool TX11Window::EnsureImage(int width, int height) {
  if (image_ && image_->width == width && image_->height == height) return true;
  FreeImage();
  if (backend_.Shm()) {
    image_ = XShmCreateImage(display_, backend_.Vis(), unsigned(backend_.Depth()), ZPixmap, nullptr,
                             &shm_, unsigned(width), unsigned(height));
    if (image_) {
      shm_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * std::size_t(height),
                          IPC_CREAT | 0600);
      void* address = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      bool attached = false;
      if (address != reinterpret_cast<void*>(-1)) {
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
        shmImage_ = true;
        return true;
      }
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
    }
    backend_.DisableShm();
  }
  image_ = XCreateImage(display_, backend_.Vis(), unsigned(backend_.Depth()), ZPixmap, 0, nullptr,
                        unsigned(width), unsigned(height), 32, 0);
  if (!image_) return false;
  image_->data =
      static_cast<char*>(std::calloc(std::size_t(image_->bytes_per_line) * std::size_t(height), 1));
  if (!image_->data) {
    XDestroyImage(image_);
    image_ = nullptr;
    return false;
  }
  return true;
}

void TX11Window::Present(const TRect& Area) {
  if (!Live()) return;
  if (!mapped_) return;  // the Expose of the next mapping shows the surface
  const TPixelView surface = client_.NativeSurface();
  if (!surface.Valid()) return;
  const TRect area = IntersectRect(Area, {0, 0, std::min(surface.Width, bounds_.Width()),
                                          std::min(surface.Height, bounds_.Height())});
  if (area.IsEmpty()) return;
  if (!EnsureImage(bounds_.Width(), bounds_.Height())) return;
  WaitImage();
  PackPixels(surface, area.Left, area.Top, area.Width(), area.Height(), backend_.Layout(),
             {reinterpret_cast<std::uint8_t*>(image_->data), image_->bytes_per_line}, area.Left,
             area.Top);
  if (shmImage_) {
    XShmPutImage(display_, id_, backend_.Gc(), image_, area.Left, area.Top, area.Left, area.Top,
                 unsigned(area.Width()), unsigned(area.Height()), False);
    shmBusy_ = true;
  } else {
    XPutImage(display_, id_, backend_.Gc(), image_, area.Left, area.Top, area.Left, area.Top,
              unsigned(area.Width()), unsigned(area.Height()));
  }
  XFlush(display_);
}

void TX11Window::RunMoveLoop() {
  if (!Live()) return;
  backend_.MoveLoop(*this);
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

// ---------------------------------------------------------------------------------------------
// Screen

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
  for (TX11Window* w : backend_.Stacked()) {
    const TPixelView surface = w->Client().NativeSurface();
    if (!surface.Valid()) continue;
    const TRect b = w->Bounds();
    const TRect shown = {b.Left, b.Top, b.Left + std::min(b.Width(), surface.Width),
                         b.Top + std::min(b.Height(), surface.Height)};
    const TRect r = IntersectRect(shown, area);
    if (r.IsEmpty()) continue;
    CopyPixels(surface, r.Left - b.Left, r.Top - b.Top, dst, r.Left - area.Left, r.Top - area.Top,
               r.Width(), r.Height());
  }
}

// ---------------------------------------------------------------------------------------------
// Backend

TX11BackendImpl::TX11BackendImpl(Display* display, const TX11Options& options)
    : display_(display),
      screenNumber_(DefaultScreen(display)),
      root_(RootWindow(display, screenNumber_)),
      visual_(DefaultVisual(display, screenNumber_)),
      depth_(DefaultDepth(display, screenNumber_)),
      ownMoveLoop_(options.OwnMoveLoop) {
  oldErrorHandler_ = XSetErrorHandler(OnXError);
  oldIOErrorHandler_ = XSetIOErrorHandler(OnXIOError);

  static const char* const names[kAtomCount] = {"WM_PROTOCOLS",
                                                "WM_DELETE_WINDOW",
                                                "_MOTIF_WM_HINTS",
                                                "_NET_WM_NAME",
                                                "UTF8_STRING",
                                                "_NET_SUPPORTED",
                                                "_NET_SUPPORTING_WM_CHECK",
                                                "_NET_WM_MOVERESIZE",
                                                "_NET_WM_STATE",
                                                "_NET_WM_STATE_ABOVE",
                                                "_NET_WM_WINDOW_TYPE",
                                                "_NET_WM_WINDOW_TYPE_NORMAL",
                                                "_NET_WM_WINDOW_TYPE_TOOLTIP",
                                                "_NET_WM_USER_TIME"};
  XInternAtoms(display_, const_cast<char**>(names), kAtomCount, False, atoms_);

  XGCValues values{};
  values.graphics_exposures = False;
  gc_ = XCreateGC(display_, root_, GCGraphicsExposures, &values);

  // The layout of the server's images at the screen's depth.
  XImage* probe =
      XCreateImage(display_, visual_, unsigned(depth_), ZPixmap, 0, nullptr, 1, 1, 32, 0);
  if (probe) {
    layout_.BitsPerPixel = probe->bits_per_pixel;
    layout_.MsbFirst = probe->byte_order == MSBFirst;
    XDestroyImage(probe);
  }
  layout_.RedMask = std::uint32_t(visual_->red_mask);
  layout_.GreenMask = std::uint32_t(visual_->green_mask);
  layout_.BlueMask = std::uint32_t(visual_->blue_mask);
  shm_ = options.UseShm && XShmQueryExtension(display_);
}

TX11BackendImpl::~TX11BackendImpl() {
  if (!gConnectionLost) {
    XFreeGC(display_, gc_);
    XCloseDisplay(display_);
  }
  XSetErrorHandler(oldErrorHandler_);
  XSetIOErrorHandler(oldIOErrorHandler_);
}

void TX11BackendImpl::Remove(TX11Window* w) {
  auto it = windows_.find(w->Id());
  if (it != windows_.end() && it->second == w) windows_.erase(it);
  if (lastPress_.Id == w->Id()) lastPress_ = {};
}

bool TX11BackendImpl::QueryPointer(int& x, int& y, unsigned& mask) {
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  x = y = 0;
  mask = 0;
  return XQueryPointer(display_, root_, &root, &child, &x, &y, &wx, &wy, &mask) == True;
}

TPoint TX11BackendImpl::CursorPos() {
  int x = 0, y = 0;
  unsigned mask = 0;
  QueryPointer(x, y, mask);
  return {x, y};
}

void TX11BackendImpl::Wait(int TimeoutMs) {
  pollfd p{};
  p.fd = ConnectionNumber(display_);
  p.events = POLLIN;
  poll(&p, 1, TimeoutMs < 0 ? -1 : TimeoutMs);
}

bool TX11BackendImpl::DispatchEvents(int TimeoutMs) {
  if (XPending(display_) == 0) {
    if (TimeoutMs == 0) return false;
    Wait(TimeoutMs);
  }
  bool delivered = false;
  // What is queued now and what arrives while handling it; a steady stream of new input does
  // not keep the caller from painting.
  for (int n = XPending(display_); n > 0; n = XEventsQueued(display_, QueuedAlready)) {
    XEvent e;
    XNextEvent(display_, &e);
    if (Handle(e)) delivered = true;
  }
  return delivered;
}

bool TX11BackendImpl::Handle(XEvent& e) {
  auto it = windows_.find(e.xany.window);
  if (it == windows_.end()) return false;
  TX11Window* w = it->second;
  // A callback may destroy the window: nothing touches w after calling the client.
  switch (e.type) {
    case Expose:
      w->Present({e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                  e.xexpose.y + e.xexpose.height});
      return true;
    case MotionNotify: {
      // Only the latest of a run of motions counts.
      while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window) break;
        XNextEvent(display_, &e);
      }
      w->Client().NativeMouseMove(ShiftFromState(e.xmotion.state), e.xmotion.x, e.xmotion.y);
      return true;
    }
    case ButtonPress: {
      TMouseButton button;
      unsigned mask = 0;
      if (!MouseButton(e.xbutton.button, button, mask)) return false;
      TShiftState shift = ShiftFromState(e.xbutton.state | mask);
      const XButtonEvent& b = e.xbutton;
      if (lastPress_.Id == b.window && lastPress_.Button == b.button && !lastPress_.WasDouble &&
          b.time - lastPress_.When < kDoubleClickMs &&
          std::abs(b.x_root - lastPress_.X) <= kDoubleClickDistance &&
          std::abs(b.y_root - lastPress_.Y) <= kDoubleClickDistance) {
        shift.Include(ssDouble);
      }
      lastPress_ = {b.window, b.button, b.time, b.x_root, b.y_root, shift.Contains(ssDouble)};
      w->Client().NativeMouseDown(button, shift, b.x, b.y);
      return true;
    }
    case ButtonRelease: {
      TMouseButton button;
      unsigned mask = 0;
      if (!MouseButton(e.xbutton.button, button, mask)) return false;
      w->Client().NativeMouseUp(button, ShiftFromState(e.xbutton.state & ~mask), e.xbutton.x,
                                e.xbutton.y);
      return true;
    }
    case EnterNotify:
      // The pointer's arrival is a move to where it entered.
      if (e.xcrossing.mode == NotifyGrab) return false;
      w->Client().NativeMouseMove(ShiftFromState(e.xcrossing.state), e.xcrossing.x, e.xcrossing.y);
      return true;
    case LeaveNotify:
      if (e.xcrossing.mode == NotifyGrab || e.xcrossing.detail == NotifyInferior) return false;
      w->Client().NativeMouseLeave();
      return true;
    case ConfigureNotify:
      w->CheckMoved();
      return true;
    case ClientMessage:
      if (e.xclient.message_type == A(WM_PROTOCOLS) && e.xclient.format == 32 &&
          Atom(e.xclient.data.l[0]) == A(WM_DELETE_WINDOW)) {
        w->Client().NativeClose();
        return true;
      }
      return false;
    default:
      return false;
  }
}

std::vector<TX11Window*> TX11BackendImpl::Stacked() {
  std::vector<std::pair<long, TX11Window*>> keyed;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::unordered_map<Window, long> position;
  if (XQueryTree(display_, root_, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) position[children[i]] = long(i);
    if (children) XFree(children);
  }
  for (auto& [id, w] : windows_) {
    if (!w->IsVisible() || w->Bounds().IsEmpty()) continue;
    // The child of the root that holds the window: a window manager's frame, or the window.
    Window top = id;
    for (;;) {
      Window r = 0, p = 0, *c = nullptr;
      unsigned n = 0;
      if (!XQueryTree(display_, top, &r, &p, &c, &n)) break;
      if (c) XFree(c);
      if (p == root_ || p == 0) break;
      top = p;
    }
    auto found = position.find(top);
    const long key = found != position.end() ? found->second : (w->Popup() ? LONG_MAX : -1);
    keyed.push_back({key, w});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TX11Window*> result;
  for (auto& k : keyed) result.push_back(k.second);
  return result;
}

// A window manager that lists _NET_WM_MOVERESIZE and whose check window exists (a list left
// behind by a window manager that has gone does not count).
bool TX11BackendImpl::WmSupportsMoveResize() {
  auto windowProperty = [&](Window w, Atom property, Atom type, std::vector<unsigned long>& out) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    TErrorTrap trap(display_);
    const int status = XGetWindowProperty(display_, w, property, 0, 4096, False, type, &actualType,
                                          &format, &count, &after, &data);
    const bool ok = !trap.Failed() && status == Success && actualType == type && format == 32;
    if (ok) {
      auto* values = reinterpret_cast<unsigned long*>(data);
      out.assign(values, values + count);
    }
    if (data) XFree(data);
    return ok;
  };
  std::vector<unsigned long> check, self, supported;
  if (!windowProperty(root_, A(_NET_SUPPORTING_WM_CHECK), XA_WINDOW, check) || check.empty())
    return false;
  if (!windowProperty(Window(check[0]), A(_NET_SUPPORTING_WM_CHECK), XA_WINDOW, self) ||
      self.empty() || self[0] != check[0])
    return false;
  if (!windowProperty(root_, A(_NET_SUPPORTED), XA_ATOM, supported)) return false;
  return std::find(supported.begin(), supported.end(), A(_NET_WM_MOVERESIZE)) != supported.end();
}

void TX11BackendImpl::HandleInMoveLoop(XEvent& e, std::vector<XEvent>& deferred) {
  switch (e.type) {
    case Expose:
    case ConfigureNotify:
      Handle(e);
      break;
    case MotionNotify:
    case ButtonPress:
    case ButtonRelease:
    case EnterNotify:
    case LeaveNotify:
      break;  // the pointer belongs to the move loop
    default:
      deferred.push_back(e);
  }
}

// The move loop of WM_SYSCOMMAND 0xF012: the window follows the pointer until the button that
// is down is released. The release is the loop's: the client sees no NativeMouseUp for it.
void TX11BackendImpl::MoveLoop(TX11Window& w) {
  if (w.Popup() || !w.IsVisible()) return;
  int startX = 0, startY = 0;
  unsigned mask = 0;
  if (!QueryPointer(startX, startY, mask) || (mask & kAnyButtonMask) == 0) return;
  const Window id = w.Id();
  const TRect start = w.Bounds();
  std::vector<XEvent> deferred;
  int step = 0;

  if (!ownMoveLoop_ && WmSupportsMoveResize()) {
    // The window manager moves the window; it needs the pointer, so our grab goes first.
    XUngrabPointer(display_, CurrentTime);
    XEvent m{};
    m.xclient.type = ClientMessage;
    m.xclient.window = id;
    m.xclient.message_type = A(_NET_WM_MOVERESIZE);
    m.xclient.format = 32;
    m.xclient.data.l[0] = startX;
    m.xclient.data.l[1] = startY;
    m.xclient.data.l[2] = kNetWmMoveResizeMove;
    m.xclient.data.l[3] = Button1;
    m.xclient.data.l[4] = 1;  // a normal application
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &m);
    XFlush(display_);
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        HandleInMoveLoop(e, deferred);
      }
      if (hook_) hook_(step++);
      int x = 0, y = 0;
      if (!QueryPointer(x, y, mask) || (mask & kAnyButtonMask) == 0) break;
      if (XEventsQueued(display_, QueuedAlready) == 0) Wait(20);
    }
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      HandleInMoveLoop(e, deferred);
    }
    if (windows_.count(id)) w.CheckMoved();
  } else {
    const bool grabbed =
        XGrabPointer(display_, id, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    bool done = false;
    TMouseButton released = mbLeft;
    auto follow = [&](int x, int y) {
      const int left = start.Left + x - startX, top = start.Top + y - startY;
      if (left == w.Bounds().Left && top == w.Bounds().Top) return;
      w.SetPosition(left, top);
      XMoveWindow(display_, id, left, top);
      XFlush(display_);
      w.Client().NativeMoved(left, top);
    };
    while (!done) {
      while (!done && XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == MotionNotify) {
          follow(e.xmotion.x_root, e.xmotion.y_root);
        } else if (e.type == ButtonRelease && MouseButton(e.xbutton.button, released, mask)) {
          follow(e.xbutton.x_root, e.xbutton.y_root);
          done = true;
        } else {
          HandleInMoveLoop(e, deferred);
        }
      }
      if (done) break;
      if (hook_) hook_(step++);
      // The round trip also brings in every event the server has made so far.
      int x = 0, y = 0;
      if (!QueryPointer(x, y, mask)) break;
      if (XEventsQueued(display_, QueuedAlready) > 0) continue;
      if ((mask & kAnyButtonMask) == 0) {
        // Released where we could not see it (another client's grab): end where it is.
        follow(x, y);
        break;
      }
      Wait(50);
    }
    if (grabbed) XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
  }
  // What was not the loop's waits for the next DispatchEvents, in its order.
  for (auto it = deferred.rbegin(); it != deferred.rend(); ++it) XPutBackEvent(display_, &*it);
}

}  // namespace

std::unique_ptr<TX11Backend> OpenX11Backend(const TX11Options& Options) {
  const char* requested = Options.DisplayName.empty() ? nullptr : Options.DisplayName.c_str();
  Display* display = XOpenDisplay(requested);
  if (!display) {
    // XDisplayName resolves a null name to the one Xlib tried, so the message shows the value of
    // DISPLAY.
    throw EPlatformError(std::string("cannot open X display \"") + XDisplayName(requested) +
                         "\": set DISPLAY to a running X server");
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  TXPixelLayout layout;
  // Depth does not tell the storage size: a depth of 24 is commonly kept in 32 bits. The image has
  // no pixel data and serves only to read that size.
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
    // Built before XCloseDisplay, because DisplayString and DefaultDepth read from the open
    // display.
    const std::string message = "X display \"" + std::string(DisplayString(display)) +
                                "\" has an unsupported default visual (depth " +
                                std::to_string(DefaultDepth(display, screen)) + ", " +
                                std::to_string(layout.BitsPerPixel) +
                                " bits a pixel): a TrueColor screen of 8 to 32 bits is needed";
    XCloseDisplay(display);
    throw EPlatformError(message);
  }
  return std::make_unique<TX11BackendImpl>(display, Options);
}

std::unique_ptr<TBackend> CreateX11Backend() {
  return OpenX11Backend({});
}

}  // namespace lyth
