// The whole demo on the headless backend, for the tests that drive it as a user would.
#pragma once

#include <cstdint>
#include <vector>

#include "demo/Main.h"
#include "tests/support/Headless.h"
#include "tests/support/WidgetTest.h"

namespace lyth::testing {

// Where the demo's form stores its window.
constexpr int kFormLeft = 133;
constexpr int kFormTop = 147;

// Screen point of a control's centre.
inline TPoint CentreOf(const TControl* C) {
  return C->ClientToScreen({C->Width() / 2, C->Height() / 2});
}

// The demo's main form created as the program creates it, shown and painted; start holds its
// first pixels.
class DemoFixture : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Application->Initialize();
    Application->CreateForm(MainForm);
    MainForm->Show();
    Application->RunUntilIdle();
    start = Pixels();
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    MainForm = nullptr;
  }

  // The window's client pixels as last presented, blue, green and red of each pixel.
  std::vector<std::uint8_t> Pixels() const {
    return lyth::testing::Pixels(headless->PresentedPixels(MainForm->NativeWindow()));
  }
  // One click, then a pause longer than a double click's.
  void ClickOn(const TControl* C) {
    const TPoint p = CentreOf(C);
    headless->Click(p.X, p.Y);
    AdvanceClock(*headless, 1000);
  }
  // The shown pop-up windows (hint balloons).
  std::vector<TNativeWindow*> Popups() const {
    std::vector<TNativeWindow*> out;
    for (TNativeWindow* w : headless->Windows())
      if (headless->IsPopup(w) && w->IsVisible()) out.push_back(w);
    return out;
  }

  std::vector<std::uint8_t> start;
};

}  // namespace lyth::testing
