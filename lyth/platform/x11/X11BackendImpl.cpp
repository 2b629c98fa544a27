/*
 * Holds the X connection and carries its events to the windows made on it. DispatchEvents waits
 * when nothing is queued, then passes each event to Handle, which finds the window by its X id in
 * windows_, translates the event and calls the window's client. Shm, Settings and CursorOf put off
 * their server requests until first asked and keep the answers. The last button press is
 * remembered in lastPress_, which serves both double-click detection and the start of a move loop.
 */
#include "lyth/platform/x11/X11BackendImpl.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "lyth/platform/x11/X11Input.h"
#include "lyth/platform/x11/X11Settings.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include "lyth/platform/x11/X11Errors.h"
#include "lyth/platform/x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace lyth::x11 {
TX11BackendImpl::TX11BackendImpl(Display* display, const TX11Options& options)
    : display_(display),
      screenNumber_(DefaultScreen(display)),
      root_(RootWindow(display, screenNumber_)),
      visual_(DefaultVisual(display, screenNumber_)),
      depth_(DefaultDepth(display, screenNumber_)),
      wantShm_(options.UseShm),
      ownMoveLoop_(options.OwnMoveLoop) {
  // Xlib's error handlers belong to the whole process, so the old ones are kept for the destructor
  // to put back.
  oldErrorHandler_ = XSetErrorHandler(OnXError);
  oldIOErrorHandler_ = XSetIOErrorHandler(OnXIOError);

  // The order must match the enum in the header, since A() indexes atoms_ by it: a new atom goes
  // in the same place in both. One call fetches them all in a single round trip.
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
                                                "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                                                "_NET_WM_USER_TIME",
                                                "_NET_WM_ICON"};
  XInternAtoms(display_, const_cast<char**>(names), kAtomCount, False, atoms_);

  XGCValues values{};
  // Otherwise copies made with this context could bring GraphicsExpose or NoExpose events.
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
  settings_.PixelsPerInch = ReadPixelsPerInch(display_);
}

// The answer is kept, also when it is no; DisableShm sets the same two fields, so the server is
// not asked again after it.
bool TX11BackendImpl::Shm() {
  if (!shmKnown_) {
    shm_ = wantShm_ && XShmQueryExtension(display_);
    shmKnown_ = true;
  }
  return shm_;
}

const TDesktopSettings& TX11BackendImpl::Settings() {
  if (!doubleClickRead_) {
    ReadDoubleClickSettings(display_, screenNumber_, settings_);
    doubleClickRead_ = true;
  }
  return settings_;
}

int TX11BackendImpl::DoubleClickTime() {
  return Settings().DoubleClickTime;
}

int TX11BackendImpl::DoubleClickDistance() {
  return Settings().DoubleClickDistance;
}

// Shape -1 gives no cursor and -2 an invisible one; other values are cursor font shapes. The cache
// owns the cursors and the destructor frees them, so callers must not.
Cursor TX11BackendImpl::CursorOf(int shape) {
  if (shape == -1) return 0;
  auto found = cursors_.find(shape);
  if (found != cursors_.end()) return found->second;
  Cursor cursor = 0;
  if (shape == -2) {
    // An empty cursor: a 1 x 1 pixmap, nothing of it shown.
    char bits = 0;
    // The blank bitmap is both source and mask, and a mask of zeros shows no pixel. The cursor
    // does not need the pixmap once it is made.
    Pixmap blank = XCreateBitmapFromData(display_, root_, &bits, 1, 1);
    XColor black{};
    cursor = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display_, blank);
  } else {
    cursor = XCreateFontCursor(display_, unsigned(shape));
  }
  cursors_[shape] = cursor;
  return cursor;
}

TX11BackendImpl::~TX11BackendImpl() {
  if (!ConnectionLost())
    for (auto& [shape, cursor] : cursors_) XFreeCursor(display_, cursor);
  // After the connection broke Xlib sends nothing more (the display is marked as failed): these
  // free only our side, the graphics context's memory and the display's own structures.
  XFreeGC(display_, gc_);
  XCloseDisplay(display_);
  // Put back only after XCloseDisplay, which can still report errors from requests sent earlier.
  XSetErrorHandler(oldErrorHandler_);
  XSetIOErrorHandler(oldIOErrorHandler_);
}

void TX11BackendImpl::Remove(TX11Window* w) {
  auto it = windows_.find(w->Id());
  // The entry goes only if it still points to this window, not to another one registered under the
  // same id.
  if (it != windows_.end() && it->second == w) windows_.erase(it);
  // An X id can be used again; a forgotten press cannot make a double click on a later window.
  if (lastPress_.Id == w->Id()) lastPress_ = {};
}

std::unique_ptr<TNativeWindow> TX11BackendImpl::CreateNativeWindow(
    TNativeWindowClient& Client, const TNativeWindowParams& Params) {
  return std::make_unique<TX11Window>(*this, Client, Params);
}

unsigned long TX11BackendImpl::XWindowOf(TNativeWindow& Window) {
  auto* w = dynamic_cast<TX11Window*>(&Window);
  // A window that is not a TX11Window gives 0, which is no window's id.
  return w ? w->Id() : 0;
}

bool TX11BackendImpl::PresentsThroughSharedImage(TNativeWindow& Window) {
  auto* w = dynamic_cast<TX11Window*>(&Window);
  return w && w->PresentsShared();
}

void TX11BackendImpl::Add(TX11Window* w) {
  windows_[w->Id()] = w;
}

bool TX11BackendImpl::QueryPointer(int& x, int& y, unsigned& mask) {
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  // Cleared first, so that CursorPos, which ignores the result, has defined values to return.
  x = y = 0;
  mask = 0;
  return XQueryPointer(display_, root_, &root, &child, &x, &y, &wx, &wy, &mask) == True;
}

// False, with x and y untouched, when the last press was on another window or its button is no
// longer down in mask.
bool TX11BackendImpl::HeldPressPoint(Window id, unsigned mask, int& x, int& y) const {
  TMouseButton button;
  unsigned bit = 0;
  if (id == 0 || lastPress_.Id != id || !MouseButton(lastPress_.Button, button, bit) ||
      (mask & bit) == 0)
    return false;
  x = lastPress_.X;
  y = lastPress_.Y;
  return true;
}

TPoint TX11BackendImpl::CursorPos() {
  int x = 0, y = 0;
  unsigned mask = 0;
  QueryPointer(x, y, mask);
  return {x, y};
}

// Does not tell which descriptor woke it, or whether the time ran out; the wake descriptor is not
// read here.
void TX11BackendImpl::Wait(int TimeoutMs) {
  pollfd p[2] = {};
  p[0].fd = ConnectionNumber(display_);
  p[0].events = POLLIN;
  p[1].fd = wakeFd_;  // a negative descriptor is left out by poll
  p[1].events = POLLIN;
  poll(p, 2, TimeoutMs < 0 ? -1 : TimeoutMs);
}

// True when at least one event was handled for a window. A timeout of 0 never waits, and so never
// makes shared images.
bool TX11BackendImpl::DispatchEvents(int TimeoutMs) {
  if (XPending(display_) == 0) {
    if (TimeoutMs == 0) return false;
    // The program is idle: the shown windows make their shared images now, after their first
    // frame went out.
    for (auto& [id, w] : windows_) w->PrepareSharedImage();
    // Asked again because making the images can talk to the server and pull events into Xlib's
    // queue, where poll on the connection would not see them.
    if (XPending(display_) == 0) Wait(TimeoutMs);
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

// Returns false for events of windows that are not ours and for those it ignores, so they do not
// count as delivered.
bool TX11BackendImpl::Handle(XEvent& e) {
  auto it = windows_.find(e.xany.window);
  if (it == windows_.end()) return false;
  TX11Window* w = it->second;
  // A callback may destroy the window: nothing touches w after calling the client.
  switch (e.type) {
    case Expose:
      // Turns position and size into edges: x 10 with width 30 becomes left 10, right 40.
      w->AnswerExpose(
          {e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height},
          e.xexpose.serial);
      return true;
    case MotionNotify: {
      // Only the latest of a run of motions counts.
      while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        // Peeking before taking keeps the order: a press between two motions ends the run, and the
        // press is still handled at its own place.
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
      // X reports the state just before the event, so the pressed button is added here and the
      // released one removed below.
      TShiftState shift = ShiftFromState(e.xbutton.state | mask);
      const XButtonEvent& b = e.xbutton;
      // With 500 ms and 4 pixels, presses at 1000 and 1400 ms, 3 pixels apart, make a double
      // click. A third at 1700 does not, because the second was WasDouble; it starts a new count.
      // Root coordinates keep the distance right when the window itself moves.
      if (lastPress_.Id == b.window && lastPress_.Button == b.button && !lastPress_.WasDouble &&
          b.time - lastPress_.When <= Time(DoubleClickTime()) &&
          std::abs(b.x_root - lastPress_.X) <= DoubleClickDistance() &&
          std::abs(b.y_root - lastPress_.Y) <= DoubleClickDistance()) {
        shift.Include(ssDouble);
      }
      // Stored before the client is called, since a move loop started from NativeMouseDown asks
      // HeldPressPoint about this very press.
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
      // NotifyInferior means the pointer went into a child window and is still inside this one.
      if (e.xcrossing.mode == NotifyGrab || e.xcrossing.detail == NotifyInferior) return false;
      w->Client().NativeMouseLeave();
      return true;
    case ConfigureNotify:
      // The event's own position is not passed on: inside a window manager's frame it can be
      // relative to that frame.
      w->CheckMoved();
      return true;
    case KeyPress:
    case KeyRelease: {
      char text[8] = {};
      KeySym sym = 0;
      const int n = XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
      const Word key = VirtualKey(sym);
      const TShiftState shift = ShiftFromState(e.xkey.state);
      if (e.type == KeyRelease) {
        if (key) w->Client().NativeKeyUp(key, shift);
        return key != 0;
      }
      // The client may destroy the window: the character goes through the same client reference
      // only while the window is still ours.
      const Window id = e.xkey.window;
      if (key) w->Client().NativeKeyDown(key, shift);
      // The window is looked up again by id because w may be gone after NativeKeyDown. Only
      // single-byte text is sent, and Tab and Escape arrive as key presses without a character.
      if (n == 1 && Owns(id) && key != VK_TAB && key != VK_ESCAPE)
        windows_[id]->Client().NativeKeyPress(text[0]);
      return true;
    }
    case ClientMessage:
      // Format 32 is checked because only then does data.l hold the atom. The window stays until
      // the client acts on the request.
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
  // XQueryTree lists children from bottom to top, so the index is the place in the stack.
  if (XQueryTree(display_, root_, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) position[children[i]] = long(i);
    if (children) XFree(children);
  }
  for (auto& [id, w] : windows_) {
    if (!w->IsVisible() || w->Bounds().IsEmpty()) continue;
    // The child of the root that holds the window: a window manager's frame, or the window.
    Window top = id;
    // Climbs until the parent is the root. For a window inside frame F on the root, top goes from
    // the window to F and stops there, and F's index becomes the key. A failed query ends the
    // climb where it is.
    for (;;) {
      Window r = 0, p = 0, *c = nullptr;
      unsigned n = 0;
      if (!XQueryTree(display_, top, &r, &p, &c, &n)) break;
      if (c) XFree(c);
      if (p == root_ || p == 0) break;
      top = p;
    }
    auto found = position.find(top);
    // Without a known place a pop-up counts as topmost and any other window as lowest.
    const long key = found != position.end() ? found->second : (w->Popup() ? LONG_MAX : -1);
    keyed.push_back({key, w});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TX11Window*> result;
  for (auto& k : keyed) result.push_back(k.second);
  return result;
}

}  // namespace lyth::x11
