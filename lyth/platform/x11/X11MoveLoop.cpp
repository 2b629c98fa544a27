#include "lyth/platform/x11/X11MoveLoop.h"

#include <algorithm>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/x11/X11Input.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include "lyth/platform/x11/X11BackendImpl.h"
#include "lyth/platform/x11/X11Errors.h"
#include "lyth/platform/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace lyth::x11 {
namespace {

constexpr long kNetWmMoveResizeMove = 8;
constexpr unsigned kAnyButtonMask = Button1Mask | Button2Mask | Button3Mask;

}  // namespace

TX11MoveLoop::TX11MoveLoop(TX11BackendImpl& backend)
    : backend_(backend),
      display_(backend.Dpy()),
      root_(backend.Root()),
      hook_(backend.MoveLoopHook()) {}

// A window manager that lists _NET_WM_MOVERESIZE and whose check window exists (a list left
// behind by a window manager that has gone does not count).
bool TX11MoveLoop::WmSupportsMoveResize() {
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
  if (!windowProperty(root_, backend_.A(TX11BackendImpl::_NET_SUPPORTING_WM_CHECK), XA_WINDOW,
                      check) ||
      check.empty())
    return false;
  if (!windowProperty(Window(check[0]), backend_.A(TX11BackendImpl::_NET_SUPPORTING_WM_CHECK),
                      XA_WINDOW, self) ||
      self.empty() || self[0] != check[0])
    return false;
  if (!windowProperty(root_, backend_.A(TX11BackendImpl::_NET_SUPPORTED), XA_ATOM, supported))
    return false;
  return std::find(supported.begin(), supported.end(),
                   backend_.A(TX11BackendImpl::_NET_WM_MOVERESIZE)) != supported.end();
}

void TX11MoveLoop::HandleInMoveLoop(XEvent& e, std::vector<XEvent>& deferred) {
  switch (e.type) {
    case Expose:
    case ConfigureNotify:
      backend_.Handle(e);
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
void TX11MoveLoop::Run(TX11Window& w) {
  if (w.Popup() || !w.IsVisible()) return;
  int startX = 0, startY = 0;
  unsigned mask = 0;
  if (!backend_.QueryPointer(startX, startY, mask) || (mask & kAnyButtonMask) == 0) return;
  const Window id = w.Id();
  // Started by a press on the window (the title bar's): the pointer may have moved on since.
  backend_.HeldPressPoint(id, mask, startX, startY);
  const TRect start = w.Bounds();
  std::vector<XEvent> deferred;
  int step = 0;

  if (!backend_.OwnMoveLoop() && WmSupportsMoveResize()) {
    // The window manager moves the window; it needs the pointer, so our grab goes first.
    XUngrabPointer(display_, CurrentTime);
    XEvent m{};
    m.xclient.type = ClientMessage;
    m.xclient.window = id;
    m.xclient.message_type = backend_.A(TX11BackendImpl::_NET_WM_MOVERESIZE);
    m.xclient.format = 32;
    m.xclient.data.l[0] = startX;
    m.xclient.data.l[1] = startY;
    m.xclient.data.l[2] = kNetWmMoveResizeMove;
    m.xclient.data.l[3] = Button1;
    m.xclient.data.l[4] = 1;  // a normal application
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &m);
    XFlush(display_);
    // The window manager holds the pointer, so the release is its. A press that reaches us has
    // come after the release, though the pointer may read as held again by the time we look:
    // the move is over, and the press is the program's.
    bool pressed = false;
    auto drain = [&] {
      while (!pressed && XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        pressed = e.type == ButtonPress;
        if (pressed)
          deferred.push_back(e);
        else
          HandleInMoveLoop(e, deferred);
      }
    };
    for (;;) {
      drain();
      if (pressed) break;
      if (hook_) hook_(step++);
      int x = 0, y = 0;
      if (!backend_.QueryPointer(x, y, mask) || (mask & kAnyButtonMask) == 0) break;
      if (XEventsQueued(display_, QueuedAlready) == 0) backend_.Wait(20);
    }
    drain();
    if (backend_.Owns(id)) w.CheckMoved();
  } else {
    // The grab takes presses too, though the loop has no use for them: the grab lasts until the
    // loop has read the release, and a press the grab does not select, in that time, would go to
    // no one. One after the release stays queued for DispatchEvents.
    const bool grabbed =
        XGrabPointer(display_, id, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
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
      if (!backend_.QueryPointer(x, y, mask)) break;
      if (XEventsQueued(display_, QueuedAlready) > 0) continue;
      if ((mask & kAnyButtonMask) == 0) {
        // Released where we could not see it (another client's grab): end where it is.
        follow(x, y);
        break;
      }
      backend_.Wait(50);
    }
    if (grabbed) XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
  }
  // What was not the loop's waits for the next DispatchEvents, in its order.
  for (auto it = deferred.rbegin(); it != deferred.rend(); ++it) XPutBackEvent(display_, &*it);
}

}  // namespace lyth::x11
