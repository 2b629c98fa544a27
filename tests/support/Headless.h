// Tests on the headless backend: a fixture that gives each test its own, and driving the
// application on its virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"

namespace lyth::testing {

// Every test on its own headless backend: the application reset before and after, the backend
// installed before and removed after.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Reset();
    auto backend = std::make_unique<THeadlessBackend>();
    headless = backend.get();
    SetBackend(std::move(backend));
  }
  void TearDown() override {
    Application->Reset();
    SetBackend(nullptr);
  }

  THeadlessBackend* headless = nullptr;
};

// Runs the application until idle, moves the virtual clock on by Ms, and runs until idle again:
// timers that fall due meanwhile run once, at the end.
inline void AdvanceClock(THeadlessBackend& Headless, std::uint64_t Ms) {
  Application->RunUntilIdle();
  Headless.StepClock(Ms);
  Application->RunUntilIdle();
}

}  // namespace lyth::testing
