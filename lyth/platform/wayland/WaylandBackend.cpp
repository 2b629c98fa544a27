#include "lyth/platform/wayland/WaylandBackend.h"

#include <cstdlib>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/wayland/WaylandBackendImpl.h"

#include <wayland-client.h>

namespace lyth {

std::unique_ptr<TBackend> CreateWaylandBackend() {
  return OpenWaylandBackend({});
}

std::unique_ptr<TBackend> OpenWaylandBackend(const TWaylandOptions& Options) {
  const char* env = std::getenv("WAYLAND_DISPLAY");
  const std::string name = !Options.DisplayName.empty() ? Options.DisplayName : env ? env : "";
  // libwayland finds a socket by name in XDG_RUNTIME_DIR (and says so on standard error when it
  // is not set): without it the name leads nowhere.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!name.empty() && name[0] != '/' && (!runtime || !*runtime))
    throw EPlatformError("cannot connect to the Wayland compositor \"" + name +
                         "\": XDG_RUNTIME_DIR is not set");
  wl_display* display = name.empty() ? nullptr : wl_display_connect(name.c_str());
  if (!display)
    throw EPlatformError("cannot connect to the Wayland compositor \"" + name +
                         "\": set WAYLAND_DISPLAY to a running compositor");
  try {
    return std::make_unique<wayland::TWaylandBackendImpl>(display);
  } catch (...) {
    // The backend's destructor did not run: the connection is still ours to close.
    wl_display_disconnect(display);
    throw;
  }
}

}  // namespace lyth
