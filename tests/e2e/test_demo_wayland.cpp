// The demo program end to end on a real Wayland compositor. Each test starts its own rig: an Xvfb
// of the output's size and, nested in it, weston (its X11 backend with the pixman renderer, no
// panel, a plain background), which takes the pointer input that XTest plays on the Xvfb and
// passes it to its Wayland clients, and shows its output in its window there, where the test
// reads it back. The built Demo runs unchanged with WAYLAND_DISPLAY naming the compositor, as a
// user's session has it, and chooses the Wayland backend itself.
//
// The compositor places the window where it likes: the tests find it on the output by its
// pixels, which must be exactly those of `Demo --snapshot` (the headless rendering), and after
// clicks those of lyth-preview after the same clicks.
//
// weston's X11 backend follows the X pointer by its movements and stops it at the output's
// edges, so a move to the top-left corner first puts both pointers at (0, 0); the Xvfb has the
// output's size, so they stay together from then on.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "demo/Main.h"
#include "lyth/controls/LythHint.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/graphics/Png.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/e2e/Rig.h"
#include "tests/support/DemoBalloon.h"

// Xlib last: its macros (None, Bool, Status, ...) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using namespace lyth::testing::e2e;
using lyth::testing::FindProgram;
using TChild = lyth::testing::TChildProgram;

constexpr int kOutputWidth = 1024, kOutputHeight = 768;
// The output's background: a 64 x 64 tile that weston's desktop shell (a Wayland client of its
// own) paints over the whole output, red and green ramps and a checker of their bits in blue.
void Background(int x, int y, std::uint8_t* rgb) {
  x %= 64;
  y %= 64;
  rgb[0] = std::uint8_t(x * 4);
  rgb[1] = std::uint8_t(y * 4);
  rgb[2] = std::uint8_t((x ^ y) * 8);
}

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

// The smallest box holding the points added (X1, Y1 exclusive); empty to start with.
struct TBoxOf {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  void Add(int x, int y) {
    if (X1 == X0) {
      X0 = x;
      Y0 = y;
      X1 = x + 1;
      Y1 = y + 1;
      return;
    }
    X0 = std::min(X0, x);
    Y0 = std::min(Y0, y);
    X1 = std::max(X1, x + 1);
    Y1 = std::max(Y1, y + 1);
  }
  int W() const { return X1 - X0; }
  int H() const { return Y1 - Y0; }
  bool operator==(const TBoxOf&) const = default;
};

std::string Show(std::optional<TPoint> p) {
  return p ? "(" + std::to_string(p->X) + ", " + std::to_string(p->Y) + ")" : "nowhere";
}

// Runs a program that renders the demo's window into File and reads the picture back.
std::string RenderPicture(const std::vector<std::string>& argv, const std::string& file,
                          TPixels& pixels) {
  TChild program;
  if (!program.Start(
          argv, {.Unset = {"DISPLAY", "WAYLAND_DISPLAY", "LYTH_BACKEND"}, .Output = "/dev/null"}))
    return "cannot start " + argv[0];
  return TakePicture(program, file, argv[0].c_str(), pixels);
}

class DemoWayland : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string weston = FindProgram("weston");
    ASSERT_FALSE(weston.empty()) << "weston is not installed (scripts/install-deps.sh)";
    const std::string tag = std::to_string(getpid());
    snapshotFile_ = ::testing::TempDir() + "lyth_wl_snapshot_" + tag + ".png";
    ASSERT_EQ(RenderPicture({DemoProgram(), "--snapshot", snapshotFile_}, snapshotFile_, snapshot_),
              "");
    StartXvfb();
    if (HasFatalFailure()) return;
    probe_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(probe_, nullptr) << "cannot connect to " << display_;
    StartWeston(weston, tag);
    if (HasFatalFailure()) return;
    // Both pointers to the corner (see the top of the file).
    Move({kOutputWidth - 1, kOutputHeight - 1});
    Move({0, 0});
  }

  void TearDown() override {
    demo_.Stop();
    weston_.Stop();
    if (probe_) XCloseDisplay(probe_);
    xvfb_.Stop();
    if (!runtime_.empty()) {
      std::remove((runtime_ + "/weston.ini").c_str());
      std::remove((runtime_ + "/tile.png").c_str());
      if (!HasFailure()) std::remove((runtime_ + "/weston.log").c_str());
      if (!HasFailure()) std::remove((runtime_ + "/demo.log").c_str());
      std::remove((runtime_ + "/" + socket_).c_str());
      std::remove((runtime_ + "/" + socket_ + ".lock").c_str());
      if (HasFailure())
        std::cerr << "weston's and the program's output: " << runtime_ << "/weston.log, demo.log\n";
      else
        rmdir(runtime_.c_str());
    }
  }

  void StartXvfb() {
    ASSERT_FALSE(FindProgram("Xvfb").empty()) << "Xvfb is not installed (scripts/install-deps.sh)";
    display_ = lyth::testing::e2e::StartXvfb(xvfb_, kOutputWidth, kOutputHeight);
    ASSERT_FALSE(display_.empty()) << "Xvfb gave no display number";
  }

  void StartWeston(const std::string& weston, const std::string& tag) {
    char dir[] = "/tmp/lyth-wayland-XXXXXX";  // mode 700, as XDG_RUNTIME_DIR must be
    ASSERT_NE(mkdtemp(dir), nullptr);
    runtime_ = dir;
    socket_ = "lyth-" + tag;
    {
      std::vector<std::uint8_t> tile(64 * 64 * 3);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          std::uint8_t rgb[3];
          Background(x, y, rgb);
          std::uint8_t* p = &tile[(y * 64 + x) * 3];
          p[0] = rgb[2];  // blue, green, red
          p[1] = rgb[1];
          p[2] = rgb[0];
        }
      lyth::SavePng({tile.data(), 64, 64, 64 * 3, 3}, runtime_ + "/tile.png");
      std::ofstream ini(runtime_ + "/weston.ini");
      ini << "[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-image=" << runtime_
          << "/tile.png\nbackground-type=tile\nlocking=false\nanimation=none\n"
             "startup-animation=none\nclose-animation=none\nfocus-animation=none\n";
    }
    const std::string size = std::to_string(kOutputWidth);
    ASSERT_TRUE(weston_.Start(
        {weston, "--config=" + runtime_ + "/weston.ini", "--backend=x11-backend.so", "--use-pixman",
         "--width=" + std::to_string(kOutputWidth / scale_),
         "--height=" + std::to_string(kOutputHeight / scale_), "--scale=" + std::to_string(scale_),
         "--socket=" + socket_, xwayland_ ? "--xwayland" : "--modules="},
        {.Unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"},
         .Set = {"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + runtime_},
         .Output = runtime_ + "/weston.log"}));
    // Up once its output shows the background on the Xvfb.
    ASSERT_TRUE(WaitFor(
        [&] {
          const TPixels s = Screen();
          std::uint8_t want[3];
          Background(500, 10, want);
          // At another scale the shell's background is stretched: any pixel but black will do.
          const std::uint8_t* at = s.empty() ? nullptr : &s[(10 * kOutputWidth + 500) * 3];
          return at && (scale_ == 1 ? std::memcmp(at, want, 3) == 0 : (at[0] | at[1] | at[2]) != 0);
        },
        kStartPatience))
        << "weston did not start";
    if (xwayland_) {
      // weston says which display its X server listens on; the server starts on the first client.
      const std::string mark = "xserver listening on display ";
      ASSERT_TRUE(WaitFor(
          [&] {
            std::ifstream log(runtime_ + "/weston.log");
            const std::string text((std::istreambuf_iterator<char>(log)), {});
            const std::size_t at = text.find(mark);
            if (at == std::string::npos) return false;
            const std::size_t end = text.find('\n', at);
            xdisplay_ = text.substr(at + mark.size(), end - at - mark.size());
            return end != std::string::npos;
          },
          kStartPatience))
          << "weston started no X server";
    }
  }

  // How a Wayland client of the test's compositor starts: WAYLAND_DISPLAY naming it, neither
  // DISPLAY nor LYTH_BACKEND; its output to Output.
  lyth::testing::TChildSetup AsSessionClient(const std::string& Output) const {
    return {.Unset = {"DISPLAY", "LYTH_BACKEND", "WAYLAND_SOCKET"},
            .Set = {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_},
            .Output = Output};
  }

  // Starts the demo as a Wayland session starts it: WAYLAND_DISPLAY set, LYTH_BACKEND not, and
  // DISPLAY as given (a Wayland session sets it too, for XWayland). Waits for its window.
  void StartDemo(bool withDisplay = false) {
    std::vector<std::string> set = {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_};
    if (withDisplay) set.push_back("DISPLAY=" + display_);
    std::vector<std::string> unset = {"DISPLAY", "LYTH_BACKEND", "WAYLAND_SOCKET"};
    if (xwayland_) {
      // An X11 program of the session: only DISPLAY, XWayland's.
      set = {"DISPLAY=" + xdisplay_};
      unset.push_back("WAYLAND_DISPLAY");
    }
    ASSERT_TRUE(demo_.Start({DemoProgram()},
                            {.Unset = unset, .Set = set, .Output = runtime_ + "/demo.log"}));
    ASSERT_TRUE(WaitFor([&] { return (window_ = Find(snapshot_)).has_value(); }, kStartPatience))
        << "the window never showed the snapshot's pixels";
  }

  // The compositor's output as the Xvfb shows it.
  TPixels Screen() {
    TPixels out;
    if (!probe_) return out;
    XImage* image = XGetImage(probe_, DefaultRootWindow(probe_), 0, 0, kOutputWidth, kOutputHeight,
                              AllPlanes, ZPixmap);
    if (!image) return out;
    out.resize(std::size_t(kOutputWidth) * kOutputHeight * 3);
    for (int y = 0; y < kOutputHeight; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint8_t*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < kOutputWidth; ++x) {
        std::uint8_t* d = &out[(std::size_t(y) * kOutputWidth + x) * 3];
        d[0] = row[x * 4 + 2];
        d[1] = row[x * 4 + 1];
        d[2] = row[x * 4 + 0];
      }
    }
    XDestroyImage(image);
    return out;
  }

  // Where on the output a window of the demo's size shows exactly `pixels`, but for where the
  // compositor draws the pointer's cursor (a box from 6 pixels above and left of its hot spot to 32
  // below and right).
  std::optional<TPoint> Find(const TPixels& pixels, int fw = kWidth, int fh = kHeight) {
    const TPixels s = Screen();
    if (s.empty()) return std::nullopt;
    const std::size_t row = std::size_t(fw) * 3;
    auto rowMatches = [&](const std::uint8_t* at, int x, int y, int r) {
      const std::uint8_t* want = &pixels[r * row];
      const int sy = y + r;
      if (sy < pointer_.Y - 6 || sy >= pointer_.Y + 32) return std::memcmp(at, want, row) == 0;
      // The cursor's rows: the parts left and right of it.
      const int l = std::clamp(pointer_.X - 6 - x, 0, fw);
      const int rr = std::clamp(pointer_.X + 32 - x, 0, fw);
      return std::memcmp(at, want, std::size_t(l) * 3) == 0 &&
             std::memcmp(at + rr * 3, want + rr * 3, std::size_t(fw - rr) * 3) == 0;
    };
    for (int y = 0; y + fh <= kOutputHeight; ++y) {
      for (int x = 0; x + fw <= kOutputWidth; ++x) {
        const std::uint8_t* at = &s[(std::size_t(y) * kOutputWidth + x) * 3];
        if (!rowMatches(at, x, y, 0)) continue;
        bool all = true;
        for (int r = 1; r < fh && all; ++r)
          all = rowMatches(at + std::size_t(r) * kOutputWidth * 3, x, y, r);
        if (all) return TPoint{x, y};
      }
    }
    return std::nullopt;
  }

  // Moves the pointer off the window, to the output's corner farthest from it, so that no hint
  // stays.
  void Away() {
    const int cx = window_ ? window_->X + kWidth / 2 : 0,
              cy = window_ ? window_->Y + kHeight / 2 : 0;
    Move({cx < kOutputWidth / 2 ? kOutputWidth - 1 : 0,
          cy < kOutputHeight / 2 ? kOutputHeight - 1 : 0});
  }

  void Move(TPoint p) {
    pointer_ = p;
    XTestFakeMotionEvent(probe_, -1, p.X, p.Y, 0);
    XSync(probe_, False);
    // weston reads the X pointer's movement from its own connection: let it arrive.
    std::this_thread::sleep_for(milliseconds(30));
  }
  void Button(bool down) {
    XTestFakeButtonEvent(probe_, 1, down ? True : False, 0);
    XSync(probe_, False);
    std::this_thread::sleep_for(milliseconds(30));
  }
  // A click at (x, y) of the window's client area.
  void Click(int x, int y) {
    Move({window_->X + x, window_->Y + y});
    Button(true);
    Button(false);
    Away();
  }

  // The window after clicks on the named controls, as lyth-preview renders it.
  TPixels HeadlessAfterClicks(const std::vector<std::string>& names) {
    const std::string file =
        ::testing::TempDir() + "lyth_wl_clicks_" + std::to_string(getpid()) + ".png";
    std::vector<std::string> args{LYTH_PREVIEW_PROGRAM, LYTH_SOURCE_DIR "/demo/Main.lfm",
                                  "--allow-outside-pictures", "-o", file};
    for (const std::string& name : names) args.insert(args.end(), {"--click", name});
    TPixels pixels;
    EXPECT_EQ(RenderPicture(args, file, pixels), "");
    return pixels;
  }

  // A press at (x, y) of the window, a drag by (dx, dy) in steps, the release; then where the
  // window shows its snapshot's pixels.
  std::optional<TPoint> Drag(int x, int y, int dx, int dy) {
    const TPoint start{window_->X + x, window_->Y + y};
    Move(start);
    Button(true);
    // The program asks the compositor to move the window when it takes the press; the pointer
    // moves only after that (a user takes longer still).
    std::this_thread::sleep_for(milliseconds(500));
    for (int i = 1; i <= 4; ++i) Move({start.X + dx * i / 4, start.Y + dy * i / 4});
    Button(false);
    Away();
    std::optional<TPoint> found;
    const TPoint expected{window_->X + dx, window_->Y + dy};
    WaitFor([&] { return (found = Find(snapshot_)) == expected; }, milliseconds(1500));
    return found;
  }

  TChild xvfb_, weston_, demo_;
  Display* probe_ = nullptr;
  std::string display_, runtime_, socket_, snapshotFile_;
  TPixels snapshot_;
  std::optional<TPoint> window_;
  TPoint pointer_;
  int scale_ = 1;          // the output's scale
  bool xwayland_ = false;  // weston runs an X server (XWayland) for X11 programs
  std::string xdisplay_;   // its display

  // The cases both backends run: the Wayland one, and the X11 one under XWayland.
  void CheckBoxCase();
  void RadioButtonsCase();
  void BandDragCase();
  void ExitButtonCase();
  void BalloonCase();
};

// The same rig with weston's XWayland, and the demo an X11 program on it (the X11 backend).
class DemoXWayland : public DemoWayland {
 protected:
  void SetUp() override {
    xwayland_ = true;
    DemoWayland::SetUp();
  }
};

// The same rig with an output of scale 2: 512 x 384 of the compositor's (logical) pixels shown
// at 1024 x 768.
class DemoWaylandScale2 : public DemoWayland {
 protected:
  void SetUp() override {
    scale_ = 2;
    DemoWayland::SetUp();
  }
};

// The demo's window as the headless backend renders it on a screen of Ppi pixels an inch, after
// the keys typed (virtual key codes).
TPixels HeadlessWindow(int ppi, int& w, int& h, const std::vector<lyth::Word>& keys = {}) {
  using namespace lyth;
  auto owned = std::make_unique<THeadlessBackend>();
  THeadlessBackend& headless = *owned;
  headless.SetPixelsPerInch(ppi);
  SetBackend(std::move(owned));
  Application->Initialize();
  Application->CreateForm(MainForm);
  MainForm->Show();
  Application->RunUntilIdle();
  for (Word key : keys) {
    headless.TypeKey(key);
    Application->RunUntilIdle();
  }
  const TPixelView v = headless.PresentedPixels(MainForm->NativeWindow());
  w = v.Width;
  h = v.Height;
  TPixels out(std::size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = v.At(x, y);
      std::uint8_t* o = &out[(std::size_t(y) * w + x) * 3];
      o[0] = p[2];
      o[1] = p[1];
      o[2] = p[0];
    }
  Application->Reset();
  SetBackend(nullptr);
  return out;
}

// The demo's controls in client pixels (the form, demo/Main.lfm).
constexpr TPoint kCheckBox{232 + 8, 100 + 12};
constexpr int kRadioLeft = 232 + 8;
constexpr int kRadioTops[] = {136, 160, 184, 208, 232};  // 0 %, 25 %, 50 %, 75 %, 100 %
constexpr TPoint kExit{344 + 12, 6 + 12};
constexpr TPoint kBand{120, 15};       // on the title bar's band (Bar.Top 8, Bar.Height 15)
constexpr TPoint kBelowBand{120, 28};  // on the title bar, below its band

TEST_F(DemoWayland, WindowShowsTheSnapshotsPixels) {
  StartDemo();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(window_.has_value());
}

// A Wayland session also names an X server (XWayland): the program still talks Wayland.
TEST_F(DemoWayland, WaylandDisplayWinsOverDisplay) {
  StartDemo(/*withDisplay=*/true);
  if (HasFatalFailure()) return;
  XSync(probe_, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(probe_, DefaultRootWindow(probe_), &root, &parent, &children, &count));
  if (children) XFree(children);
  EXPECT_EQ(count, 1u) << "only weston's own window is on the X server";
}

void DemoWayland::CheckBoxCase() {
  StartDemo();
  if (HasFatalFailure()) return;
  const TPixels checked = HeadlessAfterClicks({"LythCheckBox1"});
  Click(kCheckBox.X, kCheckBox.Y);
  EXPECT_TRUE(WaitFor([&] { return Find(checked) == window_; }))
      << "the window does not show the checked check box";
  // Elsewhere on the check box (its caption): two presses at one place would be a double click.
  Click(kCheckBox.X + 40, kCheckBox.Y);
  EXPECT_TRUE(WaitFor([&] { return Find(snapshot_) == window_; }))
      << "the second click did not restore the window";
}

void DemoWayland::RadioButtonsCase() {
  StartDemo();
  if (HasFatalFailure()) return;
  const TPixels half = HeadlessAfterClicks({"LythRadioButton3"});
  Click(kRadioLeft, kRadioTops[2] + 12);
  EXPECT_TRUE(WaitFor([&] { return Find(half) == window_; }))
      << "the window does not show \"50% Opacity\" chosen";
  Click(kRadioLeft, kRadioTops[4] + 12);
  EXPECT_TRUE(WaitFor([&] { return Find(snapshot_) == window_; }))
      << "\"100% Opacity\" did not restore the window";
}

// The band's drag asks the compositor to move the window (xdg_toplevel.move; under XWayland
// _NET_WM_MOVERESIZE to weston's window manager), which moves it with the pointer; a press below
// the band moves nothing.
void DemoWayland::BandDragCase() {
  StartDemo();
  if (HasFatalFailure()) return;
  const TPoint before = *window_;
  const int dx = before.X + kWidth + 80 <= kOutputWidth ? 80 : -80;
  const int dy = before.Y + kHeight + 60 <= kOutputHeight ? 60 : -60;
  const std::optional<TPoint> below = Drag(kBelowBand.X, kBelowBand.Y, dx, dy);
  EXPECT_EQ(below, before) << "a drag below the band moved the window to " << Show(below);
  const std::optional<TPoint> moved = Drag(kBand.X, kBand.Y, dx, dy);
  EXPECT_EQ(moved, (TPoint{before.X + dx, before.Y + dy}))
      << "the band's drag left the window at " << Show(moved);
}

void DemoWayland::ExitButtonCase() {
  StartDemo();
  if (HasFatalFailure()) return;
  Click(kExit.X, kExit.Y);
  const std::optional<int> status = demo_.WaitFor(kPatience);
  ASSERT_TRUE(status.has_value()) << "the program still runs after the exit button's click";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(WaitFor([&] { return !Find(snapshot_).has_value(); })) << "the window stays";
}

TEST_F(DemoWayland, CheckBoxClickedByThePointer) {
  CheckBoxCase();
}

// The keyboard through the compositor's keymap (xkbcommon): Tab, Tab, Tab to the check box, Space
// checks it, Tab to the radio buttons, Up checks "75% Opacity"; the window shows what the headless
// backend shows after the same keys, the focus cue included.
TEST_F(DemoWayland, KeysMoveTheFocusAndClick) {
  using namespace lyth;
  int w = 0, h = 0;
  const TPixels typed = HeadlessWindow(96, w, h, {VK_TAB, VK_TAB, VK_TAB, VK_SPACE, VK_TAB, VK_UP});
  StartDemo();
  if (HasFatalFailure()) return;
  Away();
  for (KeySym sym : {XK_Tab, XK_Tab, XK_Tab, XK_space, XK_Tab, XK_Up}) {
    const KeyCode code = XKeysymToKeycode(probe_, sym);
    XTestFakeKeyEvent(probe_, code, True, 0);
    XTestFakeKeyEvent(probe_, code, False, 0);
    XSync(probe_, False);
    std::this_thread::sleep_for(milliseconds(30));
  }
  EXPECT_TRUE(WaitFor([&] { return Find(typed) == window_; }))
      << "the window does not show what the keys do";
}
TEST_F(DemoWayland, RadioButtonsClickedByThePointer) {
  RadioButtonsCase();
}
TEST_F(DemoWayland, BandDragMovesTheWindowAndAPressBelowItDoesNot) {
  BandDragCase();
}
TEST_F(DemoWayland, ExitButtonEndsTheProgramWithStatus0) {
  ExitButtonCase();
}

// The X11 backend under XWayland: the window stands where the program puts it (weston's window
// manager keeps the requested place), with the snapshot's pixels, and takes the same input.
TEST_F(DemoXWayland, WindowAtItsPlaceWithTheSnapshotsPixels) {
  StartDemo();
  if (HasFatalFailure()) return;
  EXPECT_EQ(window_, (TPoint{133, 147}));
}
TEST_F(DemoXWayland, CheckBoxClickedByThePointer) {
  CheckBoxCase();
}
TEST_F(DemoXWayland, RadioButtonsClickedByThePointer) {
  RadioButtonsCase();
}
TEST_F(DemoXWayland, BandDragMovesTheWindowAndAPressBelowItDoesNot) {
  BandDragCase();
}
TEST_F(DemoXWayland, ExitButtonEndsTheProgramWithStatus0) {
  ExitButtonCase();
}

}  // namespace

namespace lyth_balloon {

// The demo's hint balloon for Text (its hint component's settings, demo/Main.lfm) blended, as the
// pack blends it, over Beneath: red-green-blue triples of its size, row after row, which the
// call gives for each pixel of the balloon.
TPixels BalloonOver(const std::string& text,
                    const std::function<void(int, int, std::uint8_t*)>& beneath, int& w, int& h) {
  using namespace lyth;
  TLythHintFrame frame;
  TLythHintCaption caption;
  lyth::testing::SetUpDemoBalloon(text, caption, frame);
  w = frame.GetOuterWidth();
  h = frame.GetOuterHeight();
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t rgb[3];
      beneath(x, y, rgb);
      std::uint8_t* p = b.ScanLine(y) + x * 3;
      p[0] = rgb[2];
      p[1] = rgb[1];
      p[2] = rgb[0];
    }
  frame.Paint(b.Canvas());
  caption.Draw(b.Canvas(), frame.CaptionLeft, frame.CaptionTop);
  TPixels out(std::size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = b.ScanLine(y) + x * 3;
      std::uint8_t* o = &out[(std::size_t(y) * w + x) * 3];
      o[0] = p[2];
      o[1] = p[1];
      o[2] = p[0];
    }
  return out;
}

}  // namespace lyth_balloon

// The balloon of "100% Opacity" reaches past the window's right edge, over the tiled pattern
// weston's desktop shell paints: the compositor lays it over the window and over the pattern, and
// what the output shows is the pack's own blend over them (within 3 a channel, mostly within 1:
// see tests/test_premultiplied.cpp). A balloon blended over a read-back of the screen would show
// black past the window instead.
void DemoWayland::BalloonCase() {
  StartDemo();
  if (HasFatalFailure()) return;
  const TPoint hover{kRadioLeft, kRadioTops[4] + 12};
  int w = 0, h = 0;
  const TPoint win = *window_;
  // Where the balloon stands: its left edge at the pointer, its bottom row just above it (the
  // program's coordinates, relative to the window). weston leaves a pop-up where it is asked to
  // be, also where its shadow reaches past the output: that part is not compared.
  lyth_balloon::BalloonOver(
      "You can set Caption.Opacity", [](int, int, std::uint8_t*) {}, w, h);
  const int bx = win.X + hover.X;
  const int by = win.Y + hover.Y - h;
  auto beneath = [&](bool composed) {
    return [&, composed](int x, int y, std::uint8_t* rgb) {
      const int gx = bx + x, gy = by + y;
      if (gx >= win.X && gx < win.X + kWidth && gy >= win.Y && gy < win.Y + kHeight) {
        std::memcpy(rgb, &snapshot_[(std::size_t(gy - win.Y) * kWidth + (gx - win.X)) * 3], 3);
      } else if (composed) {
        Background(gx, gy, rgb);
      } else {
        rgb[0] = rgb[1] = rgb[2] = 0;
      }
    };
  };
  const TPixels expected =
      lyth_balloon::BalloonOver("You can set Caption.Opacity", beneath(true), w, h);
  const TPixels overBlack =
      lyth_balloon::BalloonOver("You can set Caption.Opacity", beneath(false), w, h);
  ASSERT_GT(win.X + hover.X + w, win.X + kWidth) << "the balloon reaches past the window";

  // How far the output is from a picture of the balloon: the largest difference of a channel and
  // the share within 1, outside the cursor's box.
  auto compare = [&](const TPixels& screen, const TPixels& want, int& worst, double& within1) {
    worst = 0;
    long long close = 0, all = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int gx = bx + x, gy = by + y;
        if (gx < 0 || gy < 0 || gx >= kOutputWidth || gy >= kOutputHeight) continue;
        if (gx >= pointer_.X - 6 && gx < pointer_.X + 32 && gy >= pointer_.Y - 6 &&
            gy < pointer_.Y + 32)
          continue;
        for (int c = 0; c < 3; ++c) {
          const int d = std::abs(int(screen[(std::size_t(gy) * kOutputWidth + gx) * 3 + c]) -
                                 int(want[(std::size_t(y) * w + x) * 3 + c]));
          worst = std::max(worst, d);
          close += d <= 1;
          ++all;
        }
      }
    within1 = double(close) / double(all);
  };
  Move({win.X + hover.X - 1, win.Y + hover.Y});
  Move({win.X + hover.X, win.Y + hover.Y});
  int worst = 255;
  double within1 = 0;
  TPixels last;
  const bool shown = WaitFor(
      [&] {
        last = Screen();
        compare(last, expected, worst, within1);
        return worst <= 3 && within1 >= 0.85;
      },
      milliseconds(2000));
  if (!shown) {
    TPixels bgr = last;
    for (std::size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    const std::string file = ::testing::TempDir() + "lyth_wl_balloon_output.png";
    lyth::SavePng({bgr.data(), kOutputWidth, kOutputHeight, kOutputWidth * 3, 3}, file);
    std::cerr << "the output: " << file << ", the balloon expected at (" << bx << ", " << by
              << "), " << w << " x " << h << "\n";
  }
  EXPECT_TRUE(shown) << "the balloon: channels up to " << worst << " apart, " << within1 * 100
                     << " % within 1";
  // The same pixels are far from the balloon over black past the window.
  compare(last, overBlack, worst, within1);
  EXPECT_GT(worst, 30);
}

TEST_F(DemoWayland, BalloonComposedOverAnotherClientsPattern) {
  BalloonCase();
}

// On an output of scale 2 the program renders at 192 pixels an inch, through the forms' usual
// scaling, into buffers of scale 2: the output shows, pixel for pixel, the window the headless
// backend renders at that resolution (twice the size, crisp), not the 96-inch window stretched.
TEST_F(DemoWaylandScale2, WindowRendersAtTheOutputsScale) {
  int w = 0, h = 0;
  const TPixels scaled = HeadlessWindow(192, w, h);
  ASSERT_EQ(w, 2 * kWidth);
  ASSERT_EQ(h, 2 * kHeight);
  ASSERT_TRUE(demo_.Start({DemoProgram()}, AsSessionClient("/dev/null")));
  std::optional<TPoint> at;
  EXPECT_TRUE(WaitFor([&] { return (at = Find(scaled, w, h)).has_value(); }, kStartPatience))
      << "the output never showed the window rendered at 192 pixels an inch";
}

namespace {

// A popup menu is an xdg_popup with the compositor's grab: a press outside the program's windows,
// which the program never sees, makes the compositor dismiss it, and the menu closes; opened
// again, its item runs on a click.
TEST_F(DemoWayland, PopupMenuClosedByTheCompositorAndItsItemRuns) {
  const TPixels empty = Screen();
  const TPoint before = pointer_;  // where the cursor is in the pictures taken before the menu
  TChild program;
  ASSERT_TRUE(program.Start({LYTH_MENU_PROGRAM}, AsSessionClient(runtime_ + "/menu.log")));
  // The window: where the output changed, once it no longer changes.
  auto changed = [&](const TPixels& a, const TPixels& b) {
    TBoxOf box;
    for (int y = 0; y < kOutputHeight; ++y)
      for (int x = 0; x < kOutputWidth; ++x) {
        const std::size_t i = (std::size_t(y) * kOutputWidth + x) * 3;
        if (std::memcmp(&a[i], &b[i], 3) == 0) continue;
        auto cursor = [&](TPoint p) {
          return x >= p.X - 6 && x < p.X + 32 && y >= p.Y - 6 && y < p.Y + 32;
        };
        if (cursor(pointer_) || cursor(before)) continue;
        box.Add(x, y);
      }
    return box;
  };
  TBoxOf window, last;
  ASSERT_TRUE(WaitFor(
      [&] {
        last = window;
        window = changed(empty, Screen());
        return window.W() == 300 && window.H() == 200 && window == last;
      },
      kStartPatience))
      << "the program's window did not show";
  const TPixels shown = Screen();
  const TPoint at{window.X0 + 150, window.Y0 + 100};
  auto openMenu = [&] {
    Move(at);
    // Held as a user holds it: the menu takes the compositor's grab with the press, while the
    // button is down.
    XTestFakeButtonEvent(probe_, 3, True, 0);
    XSync(probe_, False);
    std::this_thread::sleep_for(milliseconds(400));
    XTestFakeButtonEvent(probe_, 3, False, 0);
    XSync(probe_, False);
    return WaitFor([&] { return changed(shown, Screen()).W() > 0; });
  };
  ASSERT_TRUE(openMenu()) << "no menu after a right click";
  // A press on the desktop, far from the window and the menu.
  const TPoint outside{window.X0 < kOutputWidth / 2 ? kOutputWidth - 60 : 60,
                       window.Y0 < kOutputHeight / 2 ? kOutputHeight - 60 : 60};
  Move(outside);
  Button(true);
  Button(false);
  TBoxOf left;
  EXPECT_TRUE(WaitFor([&] { return (left = changed(shown, Screen())).W() == 0; }))
      << "the menu stays after a press elsewhere: the output differs in " << left.X0 << ", "
      << left.Y0 << " .. " << left.X1 << ", " << left.Y1 << " (the window at " << window.X0 << ", "
      << window.Y0 << ")";
  ASSERT_TRUE(openMenu()) << "no menu after the second right click";
  Move({at.X + 20, at.Y + 12});  // on the first item
  Button(true);
  Button(false);
  auto log = [&] {
    std::ifstream in(runtime_ + "/menu.log");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  EXPECT_TRUE(WaitFor([&] { return log() == "ran First\n"; })) << "the program wrote: " << log();
  EXPECT_TRUE(WaitFor([&] { return changed(shown, Screen()).W() == 0; }))
      << "the menu stays after its item ran";
  std::remove((runtime_ + "/menu.log").c_str());
}

// Key repeat, which a Wayland client makes itself at the compositor's repeat_info (weston's: after
// 400 ms, 40 a second): a held key goes down again and again until it is released, and a second
// key pressed while it is held repeats instead. The Xvfb's own autorepeat is off, so every repeat
// counted is the program's.
TEST_F(DemoWayland, HeldKeyRepeatsUntilReleased) {
  XAutoRepeatOff(probe_);
  TChild program;
  ASSERT_TRUE(program.Start({LYTH_MENU_PROGRAM}, AsSessionClient(runtime_ + "/keys.log")));
  auto downs = [&] {
    std::ifstream in(runtime_ + "/keys.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("down ", 0) == 0) lines.push_back(line.substr(5));
    return lines;
  };
  const KeyCode a = XKeysymToKeycode(probe_, XK_a), b = XKeysymToKeycode(probe_, XK_b),
                c = XKeysymToKeycode(probe_, XK_c);
  auto key = [&](KeyCode code, bool down) {
    XTestFakeKeyEvent(probe_, code, down ? True : False, 0);
    XSync(probe_, False);
  };
  // Taps until the program's window has the keyboard.
  ASSERT_TRUE(WaitFor(
      [&] {
        key(c, true);
        key(c, false);
        return !downs().empty();
      },
      kStartPatience))
      << "no key reached the program";
  key(a, true);
  std::this_thread::sleep_for(milliseconds(600));
  key(b, true);
  std::this_thread::sleep_for(milliseconds(600));
  key(b, false);
  key(a, false);
  std::vector<std::string> seen;
  std::size_t settled = 0;
  // Settled: no key went down for 300 ms after the release.
  ASSERT_TRUE(WaitFor([&] {
    seen = downs();
    if (seen.size() != settled) {
      settled = seen.size();
      return false;
    }
    std::this_thread::sleep_for(milliseconds(300));
    return downs().size() == settled;
  })) << "keys still go down after the release";
  std::vector<std::string> held;  // the held keys' downs, without the taps' (67)
  std::copy_if(seen.begin(), seen.end(), std::back_inserter(held),
               [](const std::string& vk) { return vk != "67"; });
  const auto firstB = std::find(held.begin(), held.end(), "66");
  ASSERT_NE(firstB, held.end()) << "the second key did not go down";
  const auto count = [](auto from, auto to, const char* vk) { return std::count(from, to, vk); };
  EXPECT_EQ(count(held.begin(), firstB, "65"), firstB - held.begin());
  EXPECT_GE(count(held.begin(), firstB, "65"), 4) << "the held key went down without repeats";
  EXPECT_EQ(count(firstB, held.end(), "65"), 0) << "the first key repeats after the second";
  EXPECT_GE(count(firstB, held.end(), "66"), 4) << "the second key does not repeat";
}

}  // namespace
