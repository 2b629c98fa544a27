/// @file
/// The monotonic clock of the backends that run on a real window system (X11, Wayland): their
/// NowMs.
#pragma once

#include <chrono>
#include <cstdint>

namespace lyth {

/// Milliseconds of the system's steady clock.
inline std::uint64_t SteadyClockMs() {
  using namespace std::chrono;
  return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace lyth
