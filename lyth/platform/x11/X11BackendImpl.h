// The X11 backend itself: the connection and what belongs to it (screen, visual, atoms, the
// graphics context, the error handlers), the windows it made, and the delivery of events to them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/backend/SteadyClock.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/x11/X11Backend.h"
#include "lyth/platform/x11/X11Pixels.h"
#include "lyth/platform/x11/X11Screen.h"
#include "lyth/platform/x11/X11Settings.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include "lyth/platform/x11/X11Errors.h"

#include <X11/Xlib.h>

namespace lyth::x11 {

class TX11Window;

class TX11BackendImpl final : public TX11Backend {
 public:
  TX11BackendImpl(Display* display, const TX11Options& options);
  ~TX11BackendImpl() override;

  std::unique_ptr<TNativeWindow> CreateNativeWindow(TNativeWindowClient& Client,
                                                    const TNativeWindowParams& Params) override;
  TScreenDevice& Screen() override { return screen_; }
  TPoint CursorPos() override;
  std::uint64_t NowMs() override { return SteadyClockMs(); }
  bool DispatchEvents(int TimeoutMs) override;
  bool SetWakeFd(int Fd) override {
    wakeFd_ = Fd;
    return true;
  }
  bool Broken() override { return ConnectionLost(); }
  int DoubleClickTime() override;
  int DoubleClickDistance() override;
  // The desktop's (X11Settings.h): XSETTINGS' Net/DoubleClickTime and Net/DoubleClickDistance
  // (else 500 ms and 4 pixels), read the first time they are asked for (two round trips the
  // first frame does not wait for); the Xft.dpi resource (else 96), which came with the
  // connection, when the backend opens.
  int PixelsPerInch() override { return settings_.PixelsPerInch; }
  // The cursor of the font shape (cached; X11Input's FontCursorShape), 0 for none.
  Cursor CursorOf(int shape);

  Display* XDisplay() override { return display_; }
  unsigned long XWindowOf(TNativeWindow& Window) override;
  bool UsesShm() override { return Shm(); }
  bool PresentsThroughSharedImage(TNativeWindow& Window) override;
  void SetOwnMoveLoop(bool Own) override { ownMoveLoop_ = Own; }
  void SetMoveLoopHook(std::function<void(int Step)> Hook) override { hook_ = std::move(Hook); }

  // For windows and the screen.
  Display* Dpy() const { return display_; }
  Window Root() const { return root_; }
  Visual* Vis() const { return visual_; }
  int Depth() const { return depth_; }
  GC Gc() const { return gc_; }
  const TXPixelLayout& Layout() const { return layout_; }
  // Whether the server offers MIT-SHM (and the options allow it), asked the first time: windows
  // make their shared images only once the program waits for events.
  bool Shm();
  void DisableShm() {
    shm_ = false;
    shmKnown_ = true;
  }
  Atom A(int index) const { return atoms_[index]; }
  void Add(TX11Window* w);
  void Remove(TX11Window* w);
  TSize ScreenSize() const {
    return {DisplayWidth(display_, screenNumber_), DisplayHeight(display_, screenNumber_)};
  }
  // Our visible windows from the bottom of the stack to the top.
  std::vector<TX11Window*> Stacked();
  // Expires when the backend goes (TX11Window::Live).
  std::weak_ptr<int> Life() const { return life_; }

  // For the move loop.
  // Delivers one event; true when it reached a window.
  bool Handle(XEvent& e);
  bool QueryPointer(int& x, int& y, unsigned& mask);
  // Waits for the connection to have input (or TimeoutMs; negative waits for good).
  void Wait(int TimeoutMs);
  // Whether the window is (still) one of ours.
  bool Owns(Window id) const { return windows_.count(id) != 0; }
  bool OwnMoveLoop() const { return ownMoveLoop_; }
  const std::function<void(int)>& MoveLoopHook() const { return hook_; }
  // Where (root coordinates) the button that was pressed last on window id went down, if it is
  // held now (mask: the pointer's state): a move loop started by that press counts from there,
  // not from where the pointer has gone by the time the program takes the press.
  bool HeldPressPoint(Window id, unsigned mask, int& x, int& y) const;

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
    _NET_WM_WINDOW_TYPE_POPUP_MENU,
    _NET_WM_USER_TIME,
    _NET_WM_ICON,
    kAtomCount
  };

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  Display* display_;
  int wakeFd_ = -1;  ///< also waited on (SetWakeFd)
  int screenNumber_;
  Window root_;
  Visual* visual_;
  int depth_;
  GC gc_;
  TXPixelLayout layout_;
  bool wantShm_;
  bool shm_ = false;
  bool shmKnown_ = false;
  bool ownMoveLoop_;
  std::function<void(int)> hook_;
  Atom atoms_[kAtomCount] = {};
  std::unordered_map<Window, TX11Window*> windows_;
  TX11Screen screen_{*this};
  const TDesktopSettings& Settings();
  TDesktopSettings settings_;
  bool doubleClickRead_ = false;
  std::unordered_map<int, Cursor> cursors_;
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

}  // namespace lyth::x11
