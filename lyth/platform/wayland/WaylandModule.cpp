// The entry point of the Wayland backend's module, liblyth-wayland.so
// (lyth/platform/backend/BackendModuleEntry.h).
#include "lyth/platform/backend/BackendModuleEntry.h"
#include "lyth/platform/wayland/WaylandBackend.h"

/// Makes the backend (CreateWaylandBackend): see lyth::TBackendEntry.
extern "C" __attribute__((visibility("default"))) int lyth_wayland_backend_1(
    lyth::TBackend** Backend, char* Message, std::size_t MessageSize) {
  return lyth::MakeBackendForEntry(&lyth::CreateWaylandBackend, Backend, Message, MessageSize);
}
