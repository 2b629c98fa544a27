/// @file
/// The Wayland backend: top-level windows (xdg-shell), pop-ups placed relative to their parent
/// window (xdg_popup), pointer and keyboard input of the compositor's seat, through
/// libwayland-client; shared-memory buffers (wl_shm), two a window, presented at the pace of the
/// compositor's frame callbacks.
///
/// What Wayland does not let a client do, and what the backend does instead:
/// - place its top-level windows: a form's Left and Top are kept as the program's own idea of the
///   window's place (Bounds, CursorPos, pop-ups relative to it), and the compositor puts the
///   window where it likes;
/// - read the screen: Screen().Read gives the program's own windows over black; translucent
///   windows are composed by the compositor instead (ComposesTranslucency);
/// - grab the pointer: SetCapture keeps the pointer only while a button is held on the window
///   (the compositor's implicit grab); menus are pop-ups with the compositor's grab, which closes
///   them on a press elsewhere;
/// - run a modal move loop: RunMoveLoop asks the compositor to move the window
///   (xdg_toplevel.move) and returns at once; the compositor holds the pointer until the release.
#pragma once

#include <memory>
#include <string>

#include "lyth/platform/backend/Backend.h"

namespace lyth {

/// How OpenWaylandBackend connects.
struct TWaylandOptions {
  std::string DisplayName;  ///< the compositor's socket; empty: the WAYLAND_DISPLAY variable
};

/// Connects to the compositor WAYLAND_DISPLAY names. Throws EPlatformError `cannot connect to the
/// Wayland compositor "<name>": set WAYLAND_DISPLAY to a running compositor` when there is none,
/// and EPlatformError when it lacks what the backend needs (wl_compositor, wl_shm, xdg_wm_base).
std::unique_ptr<TBackend> CreateWaylandBackend();
/// Connects as CreateWaylandBackend does, to the compositor Options names.
std::unique_ptr<TBackend> OpenWaylandBackend(const TWaylandOptions& Options);

}  // namespace lyth
