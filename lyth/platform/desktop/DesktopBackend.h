/// @file
/// The backend a program shows its windows with, chosen when it runs: the one place that knows
/// which backends the build has. Programs call CreateDesktopBackend instead of naming a window
/// system, so that the same program runs on whichever the user's session offers.
#pragma once

#include <memory>
#include <string>

#include "lyth/platform/backend/Backend.h"

namespace lyth {

/// The backends a build can make.
enum class TBackendKind {
  Headless,  ///< THeadlessBackend: a virtual screen no one sees, for tests and snapshots
  X11,       ///< the X11 backend (CreateX11Backend), in builds with LYTH_X11=ON
  Wayland,   ///< the Wayland backend (CreateWaylandBackend), in builds with LYTH_WAYLAND=ON
};

/// True when this build has the X11 backend.
bool HasX11Backend();
/// True when this build has the Wayland backend.
bool HasWaylandBackend();

/// Which backend a program gets for the environment's values (nullptr or "" when unset):
/// - LythBackend (LYTH_BACKEND) when set: "x11", "wayland" or "headless";
/// - otherwise the window system the session names: Wayland for WaylandDisplay
///   (WAYLAND_DISPLAY), else X11 (for Display, DISPLAY, which a Wayland session also sets for
///   XWayland);
/// - otherwise the desktop's own window system, X11 where the build has it, else Wayland, whose
///   backend then says that no display is named (a program for a desktop has nothing to show
///   without one; LYTH_BACKEND=headless runs it anyway, on the headless backend).
/// Raises EPlatformError with a one-line reason for a LYTH_BACKEND the build has no backend of,
/// and when the build has no window-system backend at all (LYTH_X11=OFF, LYTH_WAYLAND=OFF) and
/// LYTH_BACKEND does not ask for the headless one.
TBackendKind ChooseDesktopBackend(const char* LythBackend, const char* WaylandDisplay,
                                  const char* Display);
/// ChooseDesktopBackend with WAYLAND_DISPLAY unset.
TBackendKind ChooseDesktopBackend(const char* LythBackend, const char* Display);

/// A new backend of that kind. Raises EPlatformError for a kind the build does not have, and
/// what the backend raises when it cannot start (X11: "cannot open X display "NAME": set
/// DISPLAY to a running X server"; Wayland: "cannot connect to the Wayland compositor "NAME": set
/// WAYLAND_DISPLAY to a running compositor").
std::unique_ptr<TBackend> CreateBackend(TBackendKind Kind);

/// Installs the accessibility bridge of the desktop in the application (AT-SPI2, in builds with
/// LYTH_ATSPI=ON) when the environment names an accessibility bus or a session bus
/// (AtSpiBusMayRun): TAtSpiModuleBridge, which loads the bridge's module after the first frame;
/// the bridge registers once it finds the accessibility bus. CreateDesktopBackend calls
/// it for a window-system backend.
void InstallDesktopAccessibility();

/// When CreateDesktopBackend opens a window-system backend.
enum class TBackendOpening {
  Now,        ///< before it returns: what keeps the backend from opening is raised at once
  Meanwhile,  ///< on a thread of its own while the program goes on (TOpeningBackend)
};

/// The backend ChooseDesktopBackend picks for getenv("LYTH_BACKEND"), getenv("WAYLAND_DISPLAY")
/// and getenv("DISPLAY"), made by CreateBackend; the program installs it with SetBackend. For a
/// window-system backend it also runs InstallDesktopAccessibility. Raises what those two raise.
///
/// With Opening Meanwhile, a window-system backend is connected to while the program
/// initialises the application and reads its first form (a dozen round trips to the server that
/// the first frame then does not wait for): the backend returned is a TOpeningBackend, and what
/// CreateBackend raises (the display that cannot be opened ...) comes with the first call that
/// needs the backend, typically when the first form asks for the screen's resolution, after
/// whatever the program reported until then. The demo opens its backend so.
std::unique_ptr<TBackend> CreateDesktopBackend(TBackendOpening Opening = TBackendOpening::Now);

}  // namespace lyth
