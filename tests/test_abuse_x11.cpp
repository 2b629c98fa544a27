// The whole demo on a real X server (tests/run-with-xvfb.sh starts one), played by XTest through
// a second connection: a thousand seeded random input events, after which the state is put back
// and the server shows the window's start pixels at its start place; and a hundred lives of the
// demo form in one process, which leave no window, shared-memory segment, shown hint or timer
// behind.
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "demo/Main.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/x11/X11Backend.h"
#include "tests/support/X11Probe.h"

// Xlib last: its macros must not reach the platform headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace lyth {
namespace {

constexpr int kFormLeft = 133;
constexpr int kFormTop = 147;

using TPixels = std::vector<std::uint8_t>;

// Shared-memory segments this process created (the backend's MIT-SHM images).
int OwnShmSegments() {
  FILE* f = std::fopen("/proc/sysvipc/shm", "r");
  if (!f) return -1;
  char line[512];
  int n = 0;
  const long pid = long(getpid());
  if (!std::fgets(line, sizeof line, f)) {
    std::fclose(f);
    return -1;
  }
  while (std::fgets(line, sizeof line, f)) {
    long key = 0, id = 0, size = 0, cpid = 0;
    unsigned long perms = 0;
    if (std::sscanf(line, "%ld %ld %lo %ld %ld", &key, &id, &perms, &size, &cpid) == 5 &&
        cpid == pid)
      ++n;
  }
  std::fclose(f);
  return n;
}

class AbuseX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server: run tests/run-with-xvfb.sh";
    Application->Reset();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
    auto backend = OpenX11Backend({.DisplayName = "", .UseShm = true, .OwnMoveLoop = true});
    x11_ = backend.get();
    SetBackend(std::move(backend));
    probe_ = XOpenDisplay(nullptr);
    ASSERT_NE(probe_, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(probe_, &event, &error, &major, &minor));
    MovePointer({1, 1});
    Application->Initialize();
    // The move loop takes the queued drag steps, then the release; a press with no drag planned
    // is released at once.
    x11_->SetMoveLoopHook([this](int) {
      if (!drag_.empty()) {
        MovePointer(drag_.front());
        drag_.pop_front();
      } else {
        XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
        XSync(probe_, False);
      }
    });
  }
  void TearDown() override {
    if (x11_) x11_->SetMoveLoopHook(nullptr);
    Application->Reset();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
    MainForm = nullptr;
    x11_ = nullptr;
    SetBackend(nullptr);
    if (probe_) XCloseDisplay(probe_);
  }

  void MakeDemo() {
    Application->CreateForm(MainForm);
    // Balloons sooner than a user's pause, so that hovers take little real time.
    Application->SetHintPause(30);
    Application->SetHintHidePause(400);
    MainForm->Show();
    Settle();
  }
  Window Id() { return Window(x11_->XWindowOf(*MainForm->NativeWindow())); }
  void Settle() {
    for (int round = 0; round < 3; ++round) {
      XSync(probe_, False);
      XSync(x11_->XDisplay(), False);
      Application->ProcessMessages();
    }
    XSync(x11_->XDisplay(), False);
  }
  // Runs the loop on the real clock for Ms milliseconds.
  void Pump(int Ms) {
    XSync(probe_, False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    do {
      Application->ProcessMessages();
      x11_->DispatchEvents(2);
    } while (std::chrono::steady_clock::now() < end);
    Settle();
  }
  void MovePointer(TPoint P) {
    XTestFakeMotionEvent(probe_, 0, P.X, P.Y, CurrentTime);
    XSync(probe_, False);
  }
  void Button(int Number, bool Down) {
    XTestFakeButtonEvent(probe_, unsigned(Number), Down ? True : False, CurrentTime);
    XSync(probe_, False);
  }
  TPixels WindowPixels() { return lyth::testing::ServerPixels(probe_, Id(), {0, 0, 375, 344}); }
  TRect ServerBounds() {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(probe_, Id(), DefaultRootWindow(probe_), 0, 0, &x, &y, &child);
    return {x, y, x + 375, y + 344};
  }
  int TopLevelWindows() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(probe_, DefaultRootWindow(probe_), &root, &parent, &children, &count);
    if (children) XFree(children);
    return int(count);
  }
  static TPoint CentreOf(const TControl* C) {
    return C->ClientToScreen({C->Width() / 2, C->Height() / 2});
  }
  // Drags by the band to put the window's top-left at (Left, Top).
  void DragTo(int Left, int Top) {
    const TRect w = MainForm->BoundsRect();
    const TPoint from = MainForm->TitleBar->ClientToScreen({60, 12});
    MovePointer(from);
    Settle();
    drag_.push_back({from.X + Left - w.Left, from.Y + Top - w.Top});
    Button(1, true);
    Pump(60);
  }

  TX11Backend* x11_ = nullptr;
  Display* probe_ = nullptr;
  std::deque<TPoint> drag_;
};

TEST_F(AbuseX11Test, AThousandRandomEventsLeaveTheWindowAsItStarted) {
  MakeDemo();
  Pump(100);
  const TPixels start = WindowPixels();
  ASSERT_EQ(start.size(), std::size_t(375 * 344 * 3));
  ASSERT_EQ(ServerBounds(), (TRect{kFormLeft, kFormTop, kFormLeft + 375, kFormTop + 344}));

  TMainForm& f = *MainForm;
  const std::vector<TControl*> controls = {
      f.TitleBar,         f.LythButton1,      f.LythLabel1,       f.LythLabel2,
      f.LythCheckBox1,    f.LythRadioButton1, f.LythRadioButton2, f.LythRadioButton3,
      f.LythRadioButton4, f.LythRadioButton5, f.LythLabel3,       f.LythLabel4,
      f.LythLabel5,       f.LythLabel6,       f.LythLabel7,       f.LythLabel8,
      f.LythLabel9,       f.LythPanel1};
  std::mt19937 random(21);
  auto pick = [&](int N) { return int(random() % unsigned(N)); };
  auto onExit = [&](TPoint p) {
    const TPoint e = f.LythButton2->ClientToScreen({0, 0});
    return TRect{e.X - 1, e.Y - 1, e.X + f.LythButton2->Width() + 1,
                 e.Y + f.LythButton2->Height() + 1}
        .Contains(p);
  };
  TPoint cursor{1, 1};
  bool down = false;
  int played = 0, hints = 0, moves = 0;
  auto move = [&](TPoint p) {
    MovePointer(p);
    cursor = p;
    ++played;
  };
  auto release = [&] {
    if (!down) return;
    Button(1, false);
    down = false;
    ++played;
  };
  auto press = [&] {
    if (down || onExit(cursor)) return;
    Button(1, true);
    down = true;
    ++played;
  };
  EXPECT_NO_THROW({
    while (played < 1000) {
      const TRect place = f.BoundsRect();
      switch (pick(8)) {
        case 0:
        case 1: {  // moves in and around the window
          const TRect w = f.BoundsRect();
          for (int i = pick(3) + 1; i > 0; --i)
            move({w.Left - 10 + pick(w.Width() + 20), w.Top - 10 + pick(w.Height() + 20)});
          break;
        }
        case 2:  // a press or a release where the pointer is
          if (pick(2)) {
            press();
          } else {
            release();
          }
          break;
        case 3:
        case 4: {  // a click on a control
          const TPoint p = CentreOf(controls[std::size_t(pick(int(controls.size())))]);
          if (onExit(p)) break;
          release();
          move(p);
          press();
          release();
          break;
        }
        case 5: {  // a drag by the band, kept on the screen
          release();
          const TPoint from = f.TitleBar->ClientToScreen({5 + pick(360), 8 + pick(15)});
          move(from);
          Settle();
          const int left = std::clamp(place.Left + pick(121) - 60, 0, 600);
          const int top = std::clamp(place.Top + pick(121) - 60, 0, 400);
          drag_.push_back({from.X + left - place.Left, from.Y + top - place.Top});
          Button(1, true);
          ++played;
          Pump(10);
          break;
        }
        case 6: {  // a hover until the balloon stands
          move(CentreOf(controls[std::size_t(pick(int(controls.size())))]));
          Pump(60 + pick(80));
          hints += Application->HintShowing();
          break;
        }
        default:
          Pump(pick(20));
          break;
      }
      Settle();
      moves += f.BoundsRect() != place;
    }
    release();
    Settle();
  });
  EXPECT_FALSE(Application->Terminated());
  EXPECT_GT(hints, 20);
  EXPECT_GT(moves, 20);
  std::printf("balloons %d, window moves %d\n", hints, moves);

  // Back to the start: the check box cleared, the fifth radio button checked, the window at its
  // place, the pointer away from it and every hint gone.
  auto click = [&](const TControl* c) {
    const TPoint p = CentreOf(c);
    MovePointer(p);
    Settle();
    Button(1, true);
    Button(1, false);
    Pump(30);
  };
  if (f.LythCheckBox1->Checked()) click(f.LythCheckBox1);
  if (!f.LythRadioButton5->Checked()) click(f.LythRadioButton5);
  DragTo(kFormLeft, kFormTop);
  MovePointer({1, 1});
  Pump(500);
  EXPECT_FALSE(f.LythCheckBox1->Checked());
  EXPECT_TRUE(f.LythRadioButton5->Checked());
  EXPECT_FALSE(Application->HintShowing());
  EXPECT_EQ(ServerBounds(), (TRect{kFormLeft, kFormTop, kFormLeft + 375, kFormTop + 344}));
  EXPECT_TRUE(WindowPixels() == start) << "the server shows other pixels than at the start";
}

TEST_F(AbuseX11Test, AHundredLivesOfTheDemoLeaveNoXResourceBehind) {
  // The first life installs the balloon window class and makes the application's hint window.
  auto life = [&] {
    MakeDemo();
    const TPoint label = MainForm->LythLabel4->ClientToScreen({5, 5});
    MovePointer(label);
    Pump(80);
    const bool shown = Application->HintShowing();
    delete MainForm;
    MainForm = nullptr;
    Settle();
    return shown;
  };
  EXPECT_TRUE(life());
  const int windows = TopLevelWindows();
  const int segments = OwnShmSegments();
  int shown = 0;
  for (int i = 1; i < 100; ++i) {
    SCOPED_TRACE(i);
    shown += life();
    ASSERT_EQ(TopLevelWindows(), windows);
    ASSERT_EQ(OwnShmSegments(), segments);
    ASSERT_FALSE(Application->HintShowing());
    ASSERT_EQ(Application->CaptureControl(), nullptr);
    ASSERT_EQ(Screen->FormCount(), 0);
  }
  EXPECT_GT(shown, 90);
  // No timer left: the loop finds nothing to do.
  Pump(50);
  EXPECT_FALSE(Application->HandlePending());
  std::printf("top-level windows %d, own shared-memory segments %d, balloons %d\n", windows,
              segments, shown + 1);
}

}  // namespace
}  // namespace lyth
