// The entry point of the Wayland backend's module (liblyth-wayland.so), which the desktop floor
// loads when a program asks for the Wayland backend (lyth/platform/desktop/BackendModule.h).
// Errors do not cross the module's edge as exceptions: the entry hands back the message.
#include <cstddef>
#include <cstring>
#include <exception>
#include <new>

#include "lyth/platform/wayland/WaylandBackend.h"

namespace {

void Copy(const char* Text, char* Message, std::size_t MessageSize) {
  if (MessageSize == 0) return;
  std::strncpy(Message, Text, MessageSize - 1);
  Message[MessageSize - 1] = '\0';
}

}  // namespace

/// Makes the backend (CreateWaylandBackend) into *Backend, owned by the caller: 0 when made; 1
/// when it could not be made, with the one-line reason in Message; 2 when memory ran out.
extern "C" __attribute__((visibility("default"))) int lyth_wayland_backend_1(
    lyth::TBackend** Backend, char* Message, std::size_t MessageSize) {
  *Backend = nullptr;
  try {
    *Backend = lyth::CreateWaylandBackend().release();
    return 0;
  } catch (const std::bad_alloc&) {
    return 2;
  } catch (const std::exception& e) {
    Copy(e.what(), Message, MessageSize);
    return 1;
  }
}
