// Driving the application on the headless backend's virtual clock, for tests.
#pragma once

#include <cstdint>

#include "platform/controls/Forms.h"
#include "platform/headless/HeadlessBackend.h"

namespace lyth::testing {

// Runs the application until idle, moves the virtual clock on by Ms, and runs until idle again:
// timers that fall due meanwhile run once, at the end.
inline void AdvanceClock(THeadlessBackend& Headless, std::uint64_t Ms) {
  Application->RunUntilIdle();
  Headless.StepClock(Ms);
  Application->RunUntilIdle();
}

}  // namespace lyth::testing
