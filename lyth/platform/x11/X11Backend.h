/// @file
/// The X11 backend: top-level windows, pointer input and the screen of a real X server, through
/// Xlib (MIT-SHM for presenting when the server offers it).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/base/Errors.h"

struct _XDisplay;

namespace lyth {

/// How OpenX11Backend connects and presents.
struct TX11Options {
  std::string DisplayName;   ///< empty: the DISPLAY environment variable
  bool UseShm = true;        ///< present through MIT-SHM when the server offers it
  bool OwnMoveLoop = false;  ///< never ask the window manager to move windows
};

/// The backend with what a program (or a test) may need beyond TBackend. Windows it creates must
/// be destroyed before it. Everything runs on the thread that created it.
class TX11Backend : public TBackend {
 public:
  /// The Xlib display connection, owned by the backend (for a program's own Xlib calls on the same
  /// thread).
  virtual _XDisplay* XDisplay() = 0;
  /// The X window id of a window created by this backend.
  virtual unsigned long XWindowOf(TNativeWindow& Window) = 0;
  /// Whether presenting goes through MIT-SHM.
  virtual bool UsesShm() = 0;
  /// Whether a window's presents go through its shared image (MIT-SHM) yet: a window gets it
  /// the first time the backend waits for events after the window was shown (its first frame
  /// goes to the server in bands of rows, without waiting for the segment to be made and
  /// attached).
  virtual bool PresentsThroughSharedImage(TNativeWindow& Window) = 0;
  /// Makes RunMoveLoop use its own loop even when the window manager offers _NET_WM_MOVERESIZE.
  virtual void SetOwnMoveLoop(bool Own) = 0;
  /// Called by a move loop each time it has handled every event it has and is about to wait;
  /// Step counts from 0. Lets a test feed the loop its input at known points.
  virtual void SetMoveLoopHook(std::function<void(int Step)> Hook) = 0;
};

/// Opens the display of $DISPLAY. Throws EPlatformError `cannot open X display "<name>": set
/// DISPLAY to a running X server` when there is none, and EPlatformError when the screen is not a
/// TrueColor screen of 8, 16, 24 or 32 bits a pixel.
std::unique_ptr<TBackend> CreateX11Backend();
/// Opens the display Options names, as CreateX11Backend does (the same errors), with the X11
/// backend's own interface; the caller owns it.
std::unique_ptr<TX11Backend> OpenX11Backend(const TX11Options& Options);

}  // namespace lyth
