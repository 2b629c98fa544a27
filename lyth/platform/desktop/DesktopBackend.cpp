#include "lyth/platform/desktop/DesktopBackend.h"

#include <cstdlib>
#include <string_view>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#if LYTH_HAVE_X11
#include "lyth/platform/x11/X11Backend.h"
#endif

namespace lyth {

namespace {

bool Set(const char* Value) {
  return Value && *Value;
}

// The names LYTH_BACKEND takes in this build, for the error that lists them.
const char* BackendNames() {
  return HasX11Backend() ? "x11 or headless" : "headless (this build has no X11 backend)";
}

}  // namespace

bool HasX11Backend() {
#if LYTH_HAVE_X11
  return true;
#else
  return false;
#endif
}

TBackendKind ChooseDesktopBackend(const char* LythBackend, const char* Display) {
  if (Set(LythBackend)) {
    const std::string_view name = LythBackend;
    if (name == "headless") return TBackendKind::Headless;
    if (name == "x11" && HasX11Backend()) return TBackendKind::X11;
    throw EPlatformError("LYTH_BACKEND=" + std::string(name) + " names no backend: it takes " +
                         BackendNames());
  }
  if (!HasX11Backend())
    throw EPlatformError(std::string(Set(Display) ? "DISPLAY is set, but " : "") +
                         "this build has no window-system backend (LYTH_X11=OFF): "
                         "LYTH_BACKEND=headless runs the program on the headless backend");
  return TBackendKind::X11;
}

std::unique_ptr<TBackend> CreateBackend(TBackendKind Kind) {
  switch (Kind) {
    case TBackendKind::Headless:
      return std::make_unique<THeadlessBackend>();
    case TBackendKind::X11:
#if LYTH_HAVE_X11
      return CreateX11Backend();
#else
      break;
#endif
  }
  throw EPlatformError("this build has no X11 backend (LYTH_X11=OFF)");
}

std::unique_ptr<TBackend> CreateDesktopBackend() {
  return CreateBackend(ChooseDesktopBackend(std::getenv("LYTH_BACKEND"), std::getenv("DISPLAY")));
}

}  // namespace lyth
