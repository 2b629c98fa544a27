// The move loop of the X11 backend: a window follows the pointer while a button is down, moved
// by the window manager through _NET_WM_MOVERESIZE when it offers that, by our own loop when not.
#pragma once

#include <functional>
#include <vector>

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include <X11/Xlib.h>

namespace lyth::x11 {

class TX11BackendImpl;
class TX11Window;

class TX11MoveLoop {
 public:
  explicit TX11MoveLoop(TX11BackendImpl& backend);
  // Moves w with the pointer until the button that is down is released.
  void Run(TX11Window& w);

 private:
  bool WmSupportsMoveResize();
  // During a move loop: the loop's own events are handled by it, paints and moves by the
  // backend, and everything else waits until the loop has ended.
  void HandleInMoveLoop(XEvent& e, std::vector<XEvent>& deferred);

  TX11BackendImpl& backend_;
  Display* display_;
  Window root_;
  // The backend's hook (SetMoveLoopHook).
  const std::function<void(int)>& hook_;
};

}  // namespace lyth::x11
