// The whole demo form created and destroyed a hundred times in one process on the headless
// backend, each time shown, hovered until a balloon stands and clicked: nothing is left behind
// (no window, no shown hint, no timer, no capture) and the memory in use does not grow. Leaks
// are LeakSanitizer's to find in the sanitizer build (ASAN_OPTIONS=detect_leaks=1).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC installs no sanitizer/allocator_interface.h).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "demo/Main.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/Headless.h"

namespace lyth {
namespace {

using lyth::testing::AdvanceClock;

// Bytes the program holds in live heap blocks (freed blocks waiting in the sanitizer's
// quarantine do not count).
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The resident set size in bytes.
std::size_t Resident() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the font cache file: its first write (and the fingerprint it takes, once a process)
    // comes on the text engine's thread at a moment of its own, in whichever life is running
    // then, and is no life's growth. The file's own bounds are the match cache tests'.
    setenv("LYTH_FONT_CACHE", "off", 1);
    auto owned = std::make_unique<THeadlessBackend>();
    headless = owned.get();
    SetBackend(std::move(owned));
    Application->Initialize();
  }
  void TearDown() override {
    Application->Reset();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
    SetBackend(nullptr);
    MainForm = nullptr;
  }

  // One life of the demo: made, shown, a balloon over a label, a click on the check box and one
  // on a radio button, then freed while the balloon stands.
  void OneLife() {
    Application->CreateForm(MainForm);
    MainForm->Show();
    Application->RunUntilIdle();
    const TPoint label = MainForm->LythLabel4->ClientToScreen({5, 5});
    headless->MoveMouse(label.X, label.Y);
    AdvanceClock(*headless, 700);
    EXPECT_TRUE(Application->HintShowing());
    const TPoint box = MainForm->LythCheckBox1->ClientToScreen({5, 5});
    headless->Click(box.X, box.Y);
    const TPoint radio = MainForm->LythRadioButton2->ClientToScreen({5, 5});
    headless->Click(radio.X, radio.Y);
    headless->MoveMouse(label.X, label.Y);
    AdvanceClock(*headless, 700);
    EXPECT_TRUE(MainForm->LythCheckBox1->Checked());
    EXPECT_TRUE(Application->HintShowing());
    delete MainForm;
    MainForm = nullptr;
    Application->RunUntilIdle();
  }

  // Every native window that is shown.
  int VisibleWindows() const {
    int n = 0;
    for (TNativeWindow* w : headless->Windows()) n += w->IsVisible();
    return n;
  }

  THeadlessBackend* headless = nullptr;
};

TEST_F(LifecycleTest, AHundredLivesOfTheDemoLeaveNothingBehind) {
  constexpr int kLives = 100;
  // The first life installs the balloon window class; from then on each life is alike.
  OneLife();
  const std::size_t windows = headless->Windows().size();
  const std::size_t heap = HeapInUse();
  const std::size_t resident = Resident();
  std::size_t heapMost = heap;
  for (int i = 1; i < kLives; ++i) {
    SCOPED_TRACE(i);
    OneLife();
    ASSERT_EQ(Application->MainForm(), nullptr);
    ASSERT_EQ(Screen->FormCount(), 0);
    // Only the application's hint window remains, hidden; no hint, no capture, no control
    // under the mouse.
    ASSERT_EQ(headless->Windows().size(), windows);
    ASSERT_EQ(VisibleWindows(), 0);
    ASSERT_FALSE(Application->HintShowing());
    ASSERT_EQ(Application->CaptureControl(), nullptr);
    ASSERT_EQ(Application->MouseControl(), nullptr);
    // No timer left: time passing runs nothing.
    headless->StepClock(10000);
    ASSERT_FALSE(Application->HandlePending());
    heapMost = std::max(heapMost, HeapInUse());
  }
  const std::size_t heapGrowth = HeapInUse() > heap ? HeapInUse() - heap : 0;
  const std::size_t residentGrowth = Resident() > resident ? Resident() - resident : 0;
  std::printf(
      "heap in use after the first life %zu bytes, growth over %d lives %zu bytes (peak "
      "%zu); resident %zu bytes, growth %zu bytes\n",
      heap, kLives - 1, heapGrowth, heapMost, resident, residentGrowth);
  // Caches of faces and glyphs are filled in the first life; later lives add nothing lasting.
  EXPECT_LE(heapGrowth, std::size_t(64) << 10);
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer's quarantine holds freed memory for a while; elsewhere the resident size stays.
  EXPECT_LE(residentGrowth, std::size_t(8) << 20);
#endif
}

}  // namespace
}  // namespace lyth
