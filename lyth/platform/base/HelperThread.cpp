/*
 * Starts a thread only when the address space has no ceiling; otherwise the caller gets an empty
 * std::thread and must test joinable().
 */
#include "lyth/platform/base/HelperThread.h"

#include <sys/resource.h>

#include <system_error>
#include <utility>

namespace lyth {

std::thread StartHelperThread(std::function<void()> Work) {
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur != RLIM_INFINITY) return {};
  try {
    return std::thread(std::move(Work));
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace lyth
