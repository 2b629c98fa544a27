/*
 * Decides from the environment and the build's options which backend a program gets, and makes it.
 * CreateDesktopBackend is the path through it: it starts the text engine, chooses a kind, makes
 * that backend at once or wraps the making in a TOpeningBackend, then installs the accessibility
 * bridge unless the kind is headless. The choice itself reads no environment, as the values are
 * passed in, so it can be tried with any values.
 */
#include "lyth/platform/desktop/DesktopBackend.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/desktop/BackendModule.h"
#include "lyth/platform/desktop/OpeningBackend.h"
#include "lyth/platform/framework/Application.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/platform/text/FontEngine.h"
#if LYTH_HAVE_ATSPI
#include "lyth/platform/desktop/AtSpiModule.h"
#endif
#if LYTH_HAVE_X11
#include "lyth/platform/x11/X11Backend.h"
#endif

namespace lyth {

namespace {

// A variable that is exported but empty counts as unset, so an empty LYTH_BACKEND leaves the
// choice to the session.
bool Set(const char* Value) {
  return Value && *Value;
}

// The names LYTH_BACKEND takes in this build, for the error that lists them.
std::string BackendNames() {
  if (HasX11Backend() && HasWaylandBackend()) return "x11, wayland or headless";
  if (HasX11Backend()) return "x11 or headless";
  if (HasWaylandBackend()) return "wayland or headless";
  return "headless (this build has no X11 backend)";
}

}  // namespace

bool HasX11Backend() {
#if LYTH_HAVE_X11
  return true;
#else
  return false;
#endif
}

bool HasWaylandBackend() {
#if LYTH_HAVE_WAYLAND
  return true;
#else
  return false;
#endif
}

TBackendKind ChooseDesktopBackend(const char* LythBackend, const char* WaylandDisplay,
                                  const char* Display) {
  if (Set(LythBackend)) {
    // The match is exact: "X11" in capitals raises, and so does "wayland" in a build without that
    // backend. An explicit request is not replaced by another backend.
    const std::string_view name = LythBackend;
    if (name == "headless") return TBackendKind::Headless;
    if (name == "x11" && HasX11Backend()) return TBackendKind::X11;
    if (name == "wayland" && HasWaylandBackend()) return TBackendKind::Wayland;
    throw EPlatformError("LYTH_BACKEND=" + std::string(name) + " names no backend: it takes " +
                         BackendNames());
  }
  // Asked before X11: with WAYLAND_DISPLAY "wayland-0" and DISPLAY ":0" a build with both backends
  // takes Wayland, and one with X11 alone takes X11.
  if (Set(WaylandDisplay) && HasWaylandBackend()) return TBackendKind::Wayland;
  // Display is not tested here; its value only shapes the error text below.
  if (HasX11Backend()) return TBackendKind::X11;
  if (HasWaylandBackend()) return TBackendKind::Wayland;
  // A Wayland session names both; the message names the compositor, as the choice would.
  throw EPlatformError(std::string(Set(WaylandDisplay) ? "WAYLAND_DISPLAY is set, but "
                                   : Set(Display)      ? "DISPLAY is set, but "
                                                       : "") +
                       "this build has no window-system backend (LYTH_X11=OFF, LYTH_WAYLAND=OFF): "
                       "LYTH_BACKEND=headless runs the program on the headless backend");
}

TBackendKind ChooseDesktopBackend(const char* LythBackend, const char* Display) {
  return ChooseDesktopBackend(LythBackend, nullptr, Display);
}

std::unique_ptr<TBackend> CreateBackend(TBackendKind Kind) {
  // Both window-system cases stay in the switch in every build, so a kind that was left out raises
  // an error naming the option that left it out.
  switch (Kind) {
    case TBackendKind::Headless:
      return std::make_unique<THeadlessBackend>();
    case TBackendKind::X11:
#if LYTH_HAVE_X11
      return CreateX11Backend();
#else
      throw EPlatformError("this build has no X11 backend (LYTH_X11=OFF)");
#endif
    case TBackendKind::Wayland:
#if LYTH_HAVE_WAYLAND
      // A module: the program maps Wayland's libraries only when it runs on Wayland.
      return LoadBackendModule(WaylandModule(),
                               BackendModulePaths(RunningProgramPath(), WaylandModule().File));
#else
      throw EPlatformError("this build has no Wayland backend (LYTH_WAYLAND=OFF)");
#endif
  }
  // Reached only by a value that is none of the enumerators.
  throw EPlatformError("no such backend");
}

void InstallDesktopAccessibility() {
#if LYTH_HAVE_ATSPI
  if (!AtSpiBusMayRun(std::getenv("AT_SPI_BUS_ADDRESS"), std::getenv("DBUS_SESSION_BUS_ADDRESS")))
    return;
  // The application is used here, so it has to exist before a window-system backend is asked for
  // in a build with AT-SPI. The bridge gets the list of paths now but loads nothing yet.
  Application->SetAccessibilityBridge(std::make_unique<TAtSpiModuleBridge>(
      program_invocation_short_name, AtSpiModulePaths(RunningProgramPath())));
#endif
}

std::unique_ptr<TBackend> CreateDesktopBackend(TBackendOpening Opening) {
  // The text engine starts fontconfig on a thread of its own while the display is opened.
  TFontEngine::Instance();
  // Chosen on the calling thread, so a bad LYTH_BACKEND raises here even with Opening Meanwhile.
  const TBackendKind kind = ChooseDesktopBackend(
      std::getenv("LYTH_BACKEND"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
  // Headless is made directly whatever Opening says. The lambda copies kind because it can run
  // after this function has returned. With Opening Now, a backend that cannot start raises here,
  // before any bridge is installed.
  std::unique_ptr<TBackend> backend =
      kind == TBackendKind::Headless || Opening == TBackendOpening::Now
          ? CreateBackend(kind)
          : std::make_unique<TOpeningBackend>([kind] { return CreateBackend(kind); });
  // A user's desktop: screen readers see the program when an accessibility bus runs.
  if (kind != TBackendKind::Headless) InstallDesktopAccessibility();
  return backend;
}

}  // namespace lyth
