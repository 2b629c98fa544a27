/// @file
/// Work handed to a thread of its own where one may be had.
#pragma once

#include <functional>
#include <thread>

namespace lyth {

/// A thread running Work, or none (not joinable) when the address space has a ceiling
/// (`ulimit -v`: a thread takes its stack and the C library's arena for its allocations, 72 MB of
/// it) or the system gives no thread; the caller then does the work itself.
std::thread StartHelperThread(std::function<void()> Work);

}  // namespace lyth
