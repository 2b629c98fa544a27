// The Wayland backend alone against a real compositor: weston's headless backend (no input
// devices, no window on any display), one started by each test with a private XDG_RUNTIME_DIR.
// What Wayland does not let a client do is said by the backend and done as it says: the
// program's place of a window stays its own reference, the screen read gives the program's own
// windows over black, the pointer is not grabbed, translucency is composed; and a lost
// compositor ends the program's loop.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/wayland/WaylandBackend.h"
#include "tests/support/ChildProcess.h"

namespace lyth {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A window's client: a surface of one colour, and what the backend told it.
class TPlainClient : public TNativeWindowClient {
 public:
  TPlainClient(int Width, int Height, std::uint8_t Grey)
      : width_(Width), height_(Height), bits_(std::size_t(Width) * Height * 3, Grey) {}
  TPixelView NativeSurface() override { return {bits_.data(), width_, height_, width_ * 3, 3}; }
  void NativeMouseMove(TShiftState, int, int) override {}
  void NativeMouseDown(TMouseButton, TShiftState, int, int) override {}
  void NativeMouseUp(TMouseButton, TShiftState, int, int) override {}
  void NativeMouseLeave() override {}
  void NativeClose() override { ++closes_; }
  void NativeMoved(int, int) override { ++moves_; }
  int Closes() const { return closes_; }
  int Moves() const { return moves_; }

 private:
  int width_, height_;
  std::vector<std::uint8_t> bits_;
  int closes_ = 0, moves_ = 0;
};

class WaylandBackendTest : public ::testing::Test {
 protected:
  // Starts weston with an output of Width x Height at Scale; true once a client can connect.
  bool StartWeston(int Scale = 1) {
    const std::string weston = testing::FindProgram("weston");
    if (weston.empty()) {
      ADD_FAILURE() << "weston is not installed (scripts/install-deps.sh)";
      return false;
    }
    char dir[] = "/tmp/lyth-wayland-XXXXXX";
    if (!mkdtemp(dir)) return false;
    runtime_ = dir;
    socket_ = "lyth-" + std::to_string(getpid());
    if (!weston_.Start({weston, "--backend=headless-backend.so", "--use-pixman", "--width=640",
                        "--height=480", "--scale=" + std::to_string(Scale), "--socket=" + socket_},
                       {.Unset = {"WAYLAND_DISPLAY"},
                        .Set = {"XDG_RUNTIME_DIR=" + runtime_},
                        .Output = "/dev/null"}))
      return false;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    const auto end = Clock::now() + milliseconds(20000);
    while (Clock::now() < end) {
      struct stat st {};
      if (stat((runtime_ + "/" + socket_).c_str(), &st) == 0) return true;
      std::this_thread::sleep_for(milliseconds(10));
    }
    ADD_FAILURE() << "weston did not start";
    return false;
  }
  void StopWeston() { weston_.Stop(); }
  void TearDown() override {
    StopWeston();
    if (!runtime_.empty()) {
      std::remove((runtime_ + "/" + socket_).c_str());
      std::remove((runtime_ + "/" + socket_ + ".lock").c_str());
      rmdir(runtime_.c_str());
    }
  }
  std::unique_ptr<TBackend> Open() {
    TWaylandOptions options;
    options.DisplayName = socket_;
    return OpenWaylandBackend(options);
  }
  // Dispatches until Done or a limit passes.
  static bool Pump(TBackend& Backend, const std::function<bool()>& Done) {
    const auto end = Clock::now() + milliseconds(5000);
    while (Clock::now() < end) {
      if (Done()) return true;
      Backend.DispatchEvents(20);
    }
    return Done();
  }

  testing::TChildProgram weston_;
  std::string runtime_, socket_;
};

TEST_F(WaylandBackendTest, SaysWhatTheCompositorDoesNotAllow) {
  ASSERT_TRUE(StartWeston());
  const std::unique_ptr<TBackend> backend = Open();
  EXPECT_FALSE(backend->PlacesWindows());
  EXPECT_FALSE(backend->ReadsScreen());
  EXPECT_FALSE(backend->GrabsPointer());
  EXPECT_TRUE(backend->ComposesTranslucency());
  EXPECT_EQ(backend->PixelsPerInch(), 96);
  EXPECT_EQ(backend->Screen().Size().cx, 640);
  EXPECT_EQ(backend->Screen().Size().cy, 480);
}

TEST_F(WaylandBackendTest, ScaleOfTheOutputIsTheResolution) {
  ASSERT_TRUE(StartWeston(2));
  EXPECT_EQ(Open()->PixelsPerInch(), 192);
}

// The window's place is a request the compositor does not take: the backend keeps the program's
// place as its reference (Bounds), and the screen read gives the program's own windows there,
// over black elsewhere: no other client's pixels.
TEST_F(WaylandBackendTest, KeepsTheProgramsPlaceAndReadsOnlyItsOwnWindows) {
  ASSERT_TRUE(StartWeston());
  const std::unique_ptr<TBackend> backend = Open();
  TPlainClient client(40, 30, 200);
  TNativeWindowParams params;
  params.Bounds = {133, 147, 173, 177};
  params.Decorated = false;
  std::unique_ptr<TNativeWindow> window = backend->CreateNativeWindow(client, params);
  window->SetVisible(true, true);
  window->Present({0, 0, 40, 30});
  backend->DispatchEvents(100);  // the configure and the first frame, if they come by then
  EXPECT_TRUE(window->IsVisible());
  EXPECT_EQ(window->Bounds(), (TRect{133, 147, 173, 177}));
  EXPECT_EQ(client.Moves(), 0);
  std::vector<std::uint8_t> read(60 * 50 * 3, 77);
  backend->Screen().Read({123, 137, 183, 187}, {read.data(), 60, 50, 60 * 3, 3});
  auto at = [&](int x, int y) { return read[(std::size_t(y) * 60 + x) * 3]; };
  EXPECT_EQ(at(0, 0), 0);      // outside the window: black
  EXPECT_EQ(at(10, 10), 200);  // the window's top-left pixel
  EXPECT_EQ(at(49, 39), 200);  // its bottom-right one
  EXPECT_EQ(at(50, 40), 0);
  // Moving the window moves the reference only.
  window->SetBounds({300, 20, 340, 50});
  EXPECT_EQ(window->Bounds(), (TRect{300, 20, 340, 50}));
  EXPECT_EQ(client.Moves(), 0);
  window.reset();
}

// Without a press of the seat the compositor has nothing to move by: the move request does
// nothing and returns; a pop-up with nothing to stand beside is not shown.
TEST_F(WaylandBackendTest, MoveWithoutAPressAndPopupWithoutAParentDoNothing) {
  ASSERT_TRUE(StartWeston());
  const std::unique_ptr<TBackend> backend = Open();
  TPlainClient client(20, 20, 10);
  TNativeWindowParams params;
  params.Bounds = {10, 10, 30, 30};
  params.Popup = true;
  std::unique_ptr<TNativeWindow> popup = backend->CreateNativeWindow(client, params);
  popup->SetVisible(true, false);
  popup->RunMoveLoop();
  popup->Present({0, 0, 20, 20});
  EXPECT_FALSE(backend->DispatchEvents(50));
  EXPECT_FALSE(backend->Broken());
}

// The compositor goes away: the backend says so once and the program's loop ends.
TEST_F(WaylandBackendTest, LostCompositorEndsTheLoop) {
  ASSERT_TRUE(StartWeston());
  const std::unique_ptr<TBackend> backend = Open();
  TPlainClient client(20, 20, 10);
  TNativeWindowParams params;
  params.Bounds = {0, 0, 20, 20};
  std::unique_ptr<TNativeWindow> window = backend->CreateNativeWindow(client, params);
  window->SetVisible(true, true);
  StopWeston();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(Pump(*backend, [&] { return backend->Broken(); }));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "lost connection to the Wayland compositor\n");
  window.reset();
}

TEST_F(WaylandBackendTest, NoCompositorIsOneLine) {
  setenv("XDG_RUNTIME_DIR", "/tmp", 1);
  TWaylandOptions options;
  options.DisplayName = "lyth-no-such-compositor";
  try {
    OpenWaylandBackend(options);
    ADD_FAILURE() << "connected";
  } catch (const EPlatformError& e) {
    EXPECT_STREQ(e.what(),
                 "cannot connect to the Wayland compositor \"lyth-no-such-compositor\": set "
                 "WAYLAND_DISPLAY to a running compositor");
  }
}

}  // namespace
}  // namespace lyth
