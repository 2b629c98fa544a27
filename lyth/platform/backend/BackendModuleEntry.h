/// @file
/// The one entry point of a window-system backend's module (liblyth-wayland.so), which the
/// desktop floor loads when a program runs on that window system
/// (lyth/platform/desktop/BackendModule.h). Errors do not cross the module's edge as
/// exceptions: the entry hands back the backend, or the one-line reason it could not be made.
#pragma once

#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "lyth/platform/backend/Backend.h"

namespace lyth {

/// What an entry point returns: the backend made, not made (the reason in the message), or no
/// memory left.
enum TBackendEntryStatus : int { kBackendMade = 0, kBackendFailed = 1, kBackendOutOfMemory = 2 };

/// The entry point's form: makes the backend into *Backend (owned by the caller) and returns a
/// TBackendEntryStatus; Message (MessageSize bytes) gets the reason when it fails.
using TBackendEntry = int (*)(TBackend** Backend, char* Message, std::size_t MessageSize);

/// The body of an entry point: Make's backend, or the error it raised as a status and message.
inline int MakeBackendForEntry(std::unique_ptr<TBackend> (*Make)(), TBackend** Backend,
                               char* Message, std::size_t MessageSize) {
  *Backend = nullptr;
  try {
    *Backend = Make().release();
    return kBackendMade;
  } catch (const std::bad_alloc&) {
    return kBackendOutOfMemory;
  } catch (const std::exception& e) {
    if (MessageSize > 0) {
      std::strncpy(Message, e.what(), MessageSize - 1);
      Message[MessageSize - 1] = '\0';
    }
    return kBackendFailed;
  }
}

}  // namespace lyth
