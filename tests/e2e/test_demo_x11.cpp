// The demo program end to end on a real X server. Each test starts its own Xvfb on a free display
// number, runs the built Demo on it unchanged and plays the user with XTest: a client of the
// server like any other, it knows nothing of the library and reads back what the server shows.
// The pixels it expects come from `Demo --snapshot`, the headless rendering of the same window.
//
// Waiting: a wait is for something the server shows (a window mapped, pixels, a place) and has a
// generous limit only so that a broken program fails instead of hanging; the limits that are
// the verdict ("within a second") say so where they stand. Two pauses have no sign to wait for:
// the short one after a press under a window manager (see PressToDrag), and the time given to a
// balloon that must not come (over LythLabel2).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/graphics/Png.h"
#include "tests/e2e/Rig.h"

// Xlib last: its macros (None, Bool, Status, ...) clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {

using namespace lyth::testing::e2e;
using lyth::testing::FindProgram;
using TChild = lyth::testing::TChildProgram;
using lyth::testing::TChildSetup;

// The demo's window: its place on the screen (its size: kWidth x kHeight).
constexpr int kLeft = 133, kTop = 147;

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};
struct TBox {
  int X = 0, Y = 0, W = 0, H = 0;
};

std::string Show(TPoint p) {
  return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
}
void PrintTo(const TPoint& p, std::ostream* os) {
  *os << Show(p);
}

// ---------------------------------------------------------------------------------------------
// Processes

// The probe's X errors. Windows of other clients may go at any moment, also between the probe's
// finding one and its asking about it (openbox makes and destroys windows of its own): such a
// request fails with BadWindow and its call reports nothing found. Any other error fails the test.
int OnProbeError(Display*, XErrorEvent* e) {
  if (e->error_code != BadWindow)
    ADD_FAILURE() << "X error " << int(e->error_code) << " in request " << int(e->request_code);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The fixture: a server, a connection of our own (the probe), the demo and, for some tests, a
// window manager.

class DemoX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    // The headless rendering, made while the server starts.
    snapshotFile_ = ::testing::TempDir() + "lyth_e2e_" + std::to_string(getpid()) + ".png";
    TChild snapshot;
    ASSERT_TRUE(snapshot.Start({DemoProgram(), "--snapshot", snapshotFile_}, TChildSetup{}));
    StartServer();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TakePicture(snapshot, snapshotFile_, "Demo --snapshot", snapshot_), "");

    probe_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(probe_, nullptr) << "cannot connect to " << display_;
    XSetErrorHandler(OnProbeError);
    root_ = DefaultRootWindow(probe_);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(probe_, &event, &error, &major, &minor));
    // Windows mapped and unmapped, client messages sent to the root (the move request), and the
    // root's properties (the window manager's announcement).
    XSelectInput(probe_, root_, SubstructureNotifyMask | PropertyChangeMask);
    MovePointer({1, 1});
  }

  // The window as the headless backend shows it after clicks on the named controls, in order
  // (lyth-preview on the demo's form file): what the window on the server must show after the
  // same clicks.
  TPixels HeadlessAfterClicks(const std::vector<std::string>& names) {
    const std::string file =
        ::testing::TempDir() + "lyth_e2e_clicks_" + std::to_string(getpid()) + ".png";
    std::vector<std::string> args{LYTH_PREVIEW_PROGRAM, LYTH_SOURCE_DIR "/demo/Main.lfm",
                                  "--allow-outside-pictures", "-o", file};
    for (const std::string& name : names) args.insert(args.end(), {"--click", name});
    TChild preview;
    EXPECT_TRUE(preview.Start(args, TChildSetup{}));
    TPixels pixels;
    EXPECT_EQ(TakePicture(preview, file, "lyth-preview", pixels), "");
    return pixels;
  }

  void TearDown() override {
    demo_.Stop();
    wm_.Stop();
    if (probe_) XCloseDisplay(probe_);
    server_.Stop();
  }

  void StartServer() {
    ASSERT_FALSE(FindProgram("Xvfb").empty()) << "Xvfb is not installed (scripts/install-deps.sh)";
    display_ = StartXvfb(server_, 1024, 768);
    ASSERT_FALSE(display_.empty()) << "Xvfb gave no display number";
  }

  // How a program starts on the test's server; its output to Output ("" leaves it the test's).
  TChildSetup OnDisplay(const std::string& Output = "") const {
    return {.Unset = {"DISPLAY"}, .Set = {"DISPLAY=" + display_}, .Output = Output};
  }

  // Openbox on the same server, ready once it answers requests from its event loop. It
  // announces itself (_NET_SUPPORTING_WM_CHECK) before it has taken in the windows that exist
  // and entered that loop; an event that reaches it in between is read into its queue and waits
  // there until a later one wakes the loop, so a window mapped then stays unmapped. The probe
  // asks for the frame extents of an unmapped window of its own until the answer,
  // _NET_FRAME_EXTENTS on that window, is there: each request is also the later event.
  void StartWindowManager() {
    const std::string openbox = FindProgram("openbox");
    ASSERT_FALSE(openbox.empty()) << "openbox is not installed (scripts/install-deps.sh)";
    ASSERT_TRUE(wm_.Start({openbox, "--sm-disable"}, OnDisplay("/dev/null")));
    ASSERT_TRUE(WaitFor([&] { return !LongProperty(root_, "_NET_SUPPORTING_WM_CHECK").empty(); }))
        << "openbox did not start";
    const Window asking = XCreateSimpleWindow(probe_, root_, 0, 0, 1, 1, 0, 0, 0);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = asking;
    request.xclient.message_type = XInternAtom(probe_, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    auto asked = Clock::now() - kPatience;
    const bool answered = WaitFor(
        [&] {
          if (!LongProperty(asking, "_NET_FRAME_EXTENTS").empty()) return true;
          if (Clock::now() - asked >= milliseconds(50)) {
            XSendEvent(probe_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &request);
            XFlush(probe_);
            asked = Clock::now();
          }
          return false;
        },
        kStartPatience);
    XDestroyWindow(probe_, asking);
    ASSERT_TRUE(answered) << "openbox answered no _NET_REQUEST_FRAME_EXTENTS";
  }

  // Starts the demo and waits until its window is mapped and shows its pixels. `output`, when
  // given, receives what the demo writes.
  void StartDemo(const std::string& output = "") {
    ASSERT_TRUE(demo_.Start({DemoProgram()}, OnDisplay(output)));
    ASSERT_TRUE(WaitFor([&] { return (window_ = FindWindowNamed(root_, "MainForm")) != 0; },
                        kStartPatience))
        << "the demo mapped no window named MainForm";
    ASSERT_TRUE(WaitFor([&] { return WindowPixels() == snapshot_; }, kStartPatience))
        << "the window never showed the snapshot's pixels: " << Diff(WindowPixels(), snapshot_);
    // Under openbox the first press waits until it has given the new window the focus: a press
    // while it was still taking the window in was now and then lost.
    if (wm_.Running()) {
      ASSERT_TRUE(WaitFor([&] {
        const std::vector<long> active = LongProperty(root_, "_NET_ACTIVE_WINDOW");
        return !active.empty() && Window(active[0]) == window_;
      })) << "openbox did not activate the window";
    }
    DrainEvents();
  }

  // -- Waiting ----------------------------------------------------------------------------------

  // Handles the probe's events and checks `done` until it holds or `limit` has passed.
  bool WaitFor(const std::function<bool()>& done, milliseconds limit = kPatience) {
    const auto end = Clock::now() + limit;
    for (;;) {
      DrainEvents();
      if (done()) return true;
      if (Clock::now() >= end) return false;
      pollfd p{ConnectionNumber(probe_), POLLIN, 0};
      poll(&p, 1, 5);
    }
  }
  // Takes in the events that have come; remembers the pop-ups mapped and unmapped and the move
  // requests sent to the root.
  void DrainEvents() {
    XSync(probe_, False);
    while (XPending(probe_) > 0) {
      XEvent e;
      XNextEvent(probe_, &e);
      if (e.type == MapNotify && e.xmap.override_redirect) {
        popup_ = e.xmap.window;
        popupMapped_ = Clock::now();
        ++popupsMapped_;
      } else if ((e.type == UnmapNotify && e.xunmap.window == popup_) ||
                 (e.type == DestroyNotify && e.xdestroywindow.window == popup_)) {
        popup_ = 0;
      } else if (e.type == ClientMessage &&
                 e.xclient.message_type == XInternAtom(probe_, "_NET_WM_MOVERESIZE", False)) {
        ++moveRequests_;
      }
    }
  }

  // -- What the server holds --------------------------------------------------------------------

  // The first viewable window below `w` whose WM_NAME is `name`, searched depth first.
  Window FindWindowNamed(Window w, const char* name) {
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(probe_, w, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* n = nullptr;
      XWindowAttributes a{};
      if (XFetchName(probe_, children[i], &n) && n && std::strcmp(n, name) == 0 &&
          XGetWindowAttributes(probe_, children[i], &a) && a.map_state == IsViewable)
        found = children[i];
      if (n) XFree(n);
      if (!found) found = FindWindowNamed(children[i], name);
    }
    if (children) XFree(children);
    return found;
  }

  // The screen's pixels in `box` (screen coordinates), as red-green-blue triples.
  TPixels ScreenPixels(const TBox& box) {
    XImage* image = XGetImage(probe_, root_, box.X, box.Y, unsigned(box.W), unsigned(box.H),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    // A depth-24 Xvfb keeps four bytes a pixel: blue, green, red, unused.
    EXPECT_EQ(image->bits_per_pixel, 32);
    EXPECT_EQ(image->byte_order, LSBFirst);
    EXPECT_EQ(image->red_mask, 0xFF0000ul);
    TPixels out(std::size_t(box.W * box.H * 3));
    for (int y = 0; y < box.H; ++y) {
      const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) +
                        std::ptrdiff_t(y) * image->bytes_per_line;
      for (int x = 0; x < box.W; ++x) {
        std::uint8_t* o = &out[std::size_t((y * box.W + x) * 3)];
        o[0] = row[x * 4 + 2];
        o[1] = row[x * 4 + 1];
        o[2] = row[x * 4];
      }
    }
    XDestroyImage(image);
    return out;
  }
  // The demo window's pixels in `box` (window coordinates); all of them by default.
  TPixels WindowPixels(TBox box = {0, 0, kWidth, kHeight}) {
    const TPoint at = Place();
    return ScreenPixels({at.X + box.X, at.Y + box.Y, box.W, box.H});
  }
  // The snapshot's pixels in `box`.
  TPixels SnapshotPixels(const TBox& box) const {
    TPixels out;
    for (int y = box.Y; y < box.Y + box.H; ++y) {
      const auto row = snapshot_.begin() + (y * kWidth + box.X) * 3;
      out.insert(out.end(), row, row + box.W * 3);
    }
    return out;
  }
  // "" when two pictures of the window's width are equal, else how they differ: how many
  // pixels, where, by how much at most, and the first of them.
  static std::string Diff(const TPixels& got, const TPixels& want, int width = kWidth) {
    if (got.size() != want.size())
      return std::to_string(got.size()) + " bytes instead of " + std::to_string(want.size());
    std::size_t first = got.size(), count = 0;
    int left = width, top = 1 << 30, right = -1, bottom = -1, most = 0;
    for (std::size_t i = 0; i < got.size(); i += 3) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(got[i + c]) - int(want[i + c])));
      if (d == 0) continue;
      if (first == got.size()) first = i;
      ++count;
      const int x = int(i / 3 % std::size_t(width)), y = int(i / 3 / std::size_t(width));
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      most = std::max(most, d);
    }
    if (count == 0) return "";
    auto rgb = [](const std::uint8_t* p) {
      return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
             std::to_string(p[2]) + ")";
    };
    return std::to_string(count) + " pixels differ, within (" + std::to_string(left) + ", " +
           std::to_string(top) + ") to (" + std::to_string(right) + ", " + std::to_string(bottom) +
           "), by up to " + std::to_string(most) + "; the first, (" +
           std::to_string(first / 3 % std::size_t(width)) + ", " +
           std::to_string(first / 3 / std::size_t(width)) + "), is " + rgb(&got[first]) +
           " instead of " + rgb(&want[first]);
  }

  bool WaitForPlace(TPoint want) {
    return WaitFor([&] { return Place() == want; });
  }
  // The window's client area on the screen: its top-left corner, and its size.
  TPoint Place() { return Place(window_); }
  TPoint Place(Window w) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(probe_, w, root_, 0, 0, &x, &y, &child);
    return {x, y};
  }
  TPoint Size(Window w) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(probe_, w, &root, &x, &y, &width, &height, &border, &depth);
    return {int(width), int(height)};
  }
  std::vector<long> LongProperty(Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(probe_, w, XInternAtom(probe_, name, False), 0, 1 << 20, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        format == 32) {
      auto* values = reinterpret_cast<long*>(data);
      out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
  }
  std::string StringProperty(Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(probe_, w, XInternAtom(probe_, name, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        format == 8)
      out.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return out;
  }

  // -- Playing the user ------------------------------------------------------------------------

  void MovePointer(TPoint screen) {
    XTestFakeMotionEvent(probe_, 0, screen.X, screen.Y, CurrentTime);
    XSync(probe_, False);
  }
  void Button(bool down) {
    XTestFakeButtonEvent(probe_, 1, down ? True : False, CurrentTime);
    XSync(probe_, False);
  }
  // The screen point of (x, y) in the window.
  TPoint At(int x, int y) {
    const TPoint p = Place();
    return {p.X + x, p.Y + y};
  }
  void Click(int x, int y) {
    MovePointer(At(x, y));
    Button(true);
    Button(false);
  }
  // Presses the left button at (x, y) in the window for a drag. Without a window manager the
  // drag goes on at once: a move counts from the press, wherever the pointer has gone by the
  // time the program takes it. Openbox takes a press on a window first (a click focuses it) and
  // only then passes it on; motion and a release that come before it has done so can stay its,
  // so the pointer rests a moment, as a user's does.
  void PressToDrag(int x, int y) {
    MovePointer(At(x, y));
    Button(true);
    if (wm_.Running()) std::this_thread::sleep_for(milliseconds(200));
  }

  // Whether a client holds the pointer, as a window manager does while it moves a window: the
  // probe's own grab fails then (when it succeeds, it is let go at once).
  bool PointerGrabbed() {
    const int status = XGrabPointer(probe_, root_, False, 0, GrabModeAsync, GrabModeAsync, None,
                                    None, CurrentTime);
    if (status == GrabSuccess) XUngrabPointer(probe_, CurrentTime);
    XSync(probe_, False);
    return status == AlreadyGrabbed;
  }

  // A drag of `by` from (x, y) in the window on the title bar's band: the pointer goes half the
  // way, waits for the window to follow, goes the rest and is released once the window is
  // there. With a window manager, which takes the pointer only once it has the request, the
  // motion repeats until the window follows (it moves to where the pointer is, not by steps);
  // the drag is over once it has let the pointer go after the release: a press before that
  // would be its, not the program's, as a user's cannot be.
  void DragOnTheBand(int x, int y, TPoint by, bool windowManager) {
    const TPoint start = Place();
    const TPoint from = At(x, y);
    const int moves = moveRequests_;
    if (windowManager) {
      MovePointer(from);
      Button(true);
      ASSERT_TRUE(WaitFor([&] { return moveRequests_ > moves; }))
          << "no _NET_WM_MOVERESIZE request for the window manager after a press at " << Show(from);
    } else {
      PressToDrag(x, y);
      EXPECT_EQ(moveRequests_, moves) << "a move request with no window manager to take it";
    }
    for (int part : {2, 1}) {
      const TPoint to{from.X + by.X / part, from.Y + by.Y / part};
      const TPoint want{start.X + by.X / part, start.Y + by.Y / part};
      bool nudge = false;
      const bool followed = WaitFor([&] {
        if (windowManager || !nudge) {
          if (nudge) MovePointer({to.X + 1, to.Y});
          MovePointer(to);
          nudge = true;
        }
        return Place() == want;
      });
      if (!followed) {
        Button(false);
        FAIL() << "the window stands at " << Show(Place()) << ", not " << Show(want)
               << ", with the pointer moved by " << Show({to.X - from.X, to.Y - from.Y});
      }
    }
    Button(false);
    if (windowManager) {
      EXPECT_TRUE(WaitFor([&] { return !PointerGrabbed(); }))
          << "the window manager kept the pointer after the release";
    }
  }

  std::string display_;
  std::string snapshotFile_;
  TPixels snapshot_;
  TChild server_, wm_, demo_;
  Display* probe_ = nullptr;
  Window root_ = 0;
  Window window_ = 0;
  // What DrainEvents saw.
  Window popup_ = 0;  // the override-redirect window mapped last, while it stays mapped
  Clock::time_point popupMapped_{};
  int popupsMapped_ = 0;
  int moveRequests_ = 0;
};

// Places in the window (the panel fills it; its children are placed in it as in the form).
constexpr TBox kLabel2{28, 92, 196, 40};   // LythLabel2 at (32, 96), either caption
constexpr TBox kLabel3{44, 132, 184, 58};  // LythLabel3 at (48, 136), about 150 x 50
constexpr TPoint kCheckBox{232 + 8, 100 + 12};
constexpr int kRadioLeft = 232 + 8;
constexpr int kRadioTops[] = {136, 160, 184, 208, 232};  // 0 %, 25 %, 50 %, 75 %, 100 %
constexpr TPoint kExit{344 + 12, 6 + 12};
constexpr int kBandX = 250;  // on the title bar, right of its caption, left of the exit button
constexpr int kBandTop = 1 + 8, kBandBottom = 1 + 8 + 15 - 1;  // the band: window rows 9 to 23

// ---------------------------------------------------------------------------------------------
// The window

TEST_F(DemoX11, WindowIsMappedAtItsPlaceWithoutDecorationsAndWithItsTitle) {
  StartDemo();
  if (HasFatalFailure()) return;
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(probe_, window_, &a));
  EXPECT_EQ(a.map_state, IsViewable);
  EXPECT_EQ(a.border_width, 0);
  EXPECT_EQ(Place(), (TPoint{kLeft, kTop}));
  EXPECT_EQ(Size(window_), (TPoint{kWidth, kHeight}));
  // No frame: either no window manager may decorate it, or it asks for no decorations.
  const std::vector<long> motif = LongProperty(window_, "_MOTIF_WM_HINTS");
  const bool undecorated = motif.size() >= 3 && (motif[0] & 2) && motif[2] == 0;
  EXPECT_TRUE(a.override_redirect || undecorated) << "neither override-redirect nor "
                                                     "_MOTIF_WM_HINTS without decorations";
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(probe_, window_, &name));
  EXPECT_STREQ(name, "MainForm");
  XFree(name);
  EXPECT_EQ(StringProperty(window_, "_NET_WM_NAME"), "MainForm");
}

// The accessibility bridge is a module (liblyth-atspi.so, with GLib's GIO behind it) that the
// demo loads after its first frame only when the environment names a bus it could find the
// accessibility bus through. Each case runs the demo with the two addresses as given (unset when
// empty), waits for its first frame and reads the libraries it has mapped (/proc/PID/maps).
// With a session bus named (one that does not answer, here) the module comes; without either,
// neither it nor GIO ever does: the bridge is not even made.
TEST_F(DemoX11, LoadsTheAccessibilityModuleOnlyWhenABusMayRun) {
  struct TCase {
    const char* SessionBus;
    const char* AtSpiBus;
    bool Loads;
  };
  const TCase cases[] = {
      {"", "", false},
      {"unix:path=/nonexistent/lyth-no-bus", "", true},
  };
  auto mapped = [this] {
    std::string maps;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(demo_.Pid()) + "/maps").c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        maps.append(buffer, n);
      std::fclose(f);
    }
    return maps;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("DBUS_SESSION_BUS_ADDRESS=") + c.SessionBus +
                 " AT_SPI_BUS_ADDRESS=" + c.AtSpiBus);
    auto get = [](const char* name) {
      const char* value = std::getenv(name);
      return std::string(value ? value : "");
    };
    const std::string oldSession = get("DBUS_SESSION_BUS_ADDRESS");
    const std::string oldAtSpi = get("AT_SPI_BUS_ADDRESS");
    auto put = [](const char* name, const std::string& value) {
      if (value.empty())
        unsetenv(name);
      else
        setenv(name, value.c_str(), 1);
    };
    put("DBUS_SESSION_BUS_ADDRESS", c.SessionBus);
    put("AT_SPI_BUS_ADDRESS", c.AtSpiBus);
    StartDemo();
    put("DBUS_SESSION_BUS_ADDRESS", oldSession);
    put("AT_SPI_BUS_ADDRESS", oldAtSpi);
    if (HasFatalFailure()) return;
    if (c.Loads) {
      EXPECT_TRUE(WaitFor(
          [&] {
            const std::string maps = mapped();
            return maps.find("/liblyth-atspi.so") != std::string::npos &&
                   maps.find("/libgio-2.0.so") != std::string::npos;
          },
          kStartPatience))
          << mapped();
    } else {
      // No bridge was made (it is made before the first frame, and loads the module after it),
      // so nothing can load later.
      const std::string maps = mapped();
      EXPECT_NE(maps.find("/libX11.so"), std::string::npos) << maps;
      EXPECT_EQ(maps.find("/liblyth-atspi.so"), std::string::npos) << maps;
      EXPECT_EQ(maps.find("/libgio-2.0.so"), std::string::npos) << maps;
    }
    demo_.Stop();
  }
}

// The Wayland backend is a module (liblyth-wayland.so) the demo loads only when it runs on
// Wayland: on X11 it maps neither the module nor Wayland's libraries.
TEST_F(DemoX11, MapsNoneOfWaylandsLibrariesOnX11) {
  StartDemo();
  if (HasFatalFailure()) return;
  std::string maps;
  if (FILE* f = std::fopen(("/proc/" + std::to_string(demo_.Pid()) + "/maps").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) maps.append(buffer, n);
    std::fclose(f);
  }
  ASSERT_NE(maps.find("/libX11.so"), std::string::npos) << maps;
  for (const char* library : {"/liblyth-wayland.so", "/libwayland-client.so",
                              "/libwayland-cursor.so", "/libxkbcommon.so"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped:\n" << maps;
}

// _NET_WM_ICON: the width, the height and width x height pixels as 0xAARRGGBB: the demo's icon,
// its colours from MainIcon.bmp and its opacity from the grey MainIconAlpha.bmp.
TEST_F(DemoX11, WindowCarriesItsIcon) {
  StartDemo();
  if (HasFatalFailure()) return;
  const std::vector<long> icon = LongProperty(window_, "_NET_WM_ICON");
  ASSERT_EQ(icon.size(), 2u + 32u * 32u) << "not one 32 x 32 picture";
  EXPECT_EQ(icon[0], 32);
  EXPECT_EQ(icon[1], 32);
  lyth::TBitmap colours, alpha;
  colours.LoadFromFile(LYTH_SOURCE_DIR "/demo/pictures/MainIcon.bmp");
  alpha.LoadFromFile(LYTH_SOURCE_DIR "/demo/pictures/MainIconAlpha.bmp");
  int opaque = 0, clear = 0, wrong = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t* c = colours.ScanLine(y) + x * 3;
      const std::uint32_t a = alpha.ScanLine(y)[x * 3];
      const std::uint32_t want =
          a << 24 | std::uint32_t(c[2]) << 16 | std::uint32_t(c[1]) << 8 | c[0];
      const auto got = std::uint32_t(icon[2 + std::size_t(y * 32 + x)]);
      if (got != want && wrong++ == 0)
        ADD_FAILURE() << "pixel " << Show({x, y}) << " is " << std::hex << got << " instead of "
                      << want;
      opaque += a == 255;
      clear += a == 0;
    }
  EXPECT_EQ(wrong, 0) << "pixels differ";
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, 0);
}

TEST_F(DemoX11, PixelsAreTheSnapshotsByteForByte) {
  // StartDemo waits for exactly these pixels; here the comparison is the verdict.
  ASSERT_TRUE(demo_.Start({DemoProgram()}, OnDisplay()));
  ASSERT_TRUE(
      WaitFor([&] { return (window_ = FindWindowNamed(root_, "MainForm")) != 0; }, kStartPatience));
  WaitFor([&] { return WindowPixels() == snapshot_; }, kStartPatience);
  EXPECT_EQ(Diff(WindowPixels(), snapshot_), "");
}

// ---------------------------------------------------------------------------------------------
// Check box and radio buttons

TEST_F(DemoX11, CheckBoxSwitchesLabel2AndBack) {
  StartDemo();
  if (HasFatalFailure()) return;
  const TPixels before = SnapshotPixels(kLabel2);
  const TPixels checked = HeadlessAfterClicks({"LythCheckBox1"});
  Click(kCheckBox.X, kCheckBox.Y);
  EXPECT_TRUE(WaitFor([&] { return WindowPixels(kLabel2) != before; }))
      << "LythLabel2 did not change";
  EXPECT_TRUE(WaitFor([&] { return WindowPixels() == checked; }))
      << "the window differs from the headless rendering after the click: "
      << Diff(WindowPixels(), checked);

  // On its caption this time: a second press within four pixels of the first and half a second
  // after it would be a double click, which is no click.
  Click(kCheckBox.X + 40, kCheckBox.Y);
  EXPECT_TRUE(WaitFor([&] { return WindowPixels() == snapshot_; }))
      << "the second click did not restore the window: " << Diff(WindowPixels(), snapshot_);
  EXPECT_EQ(Diff(WindowPixels(kLabel2), before, kLabel2.W), "");
}

TEST_F(DemoX11, RadioButtonsSetLabel3sOpacityAndHundredPercentRestoresIt) {
  StartDemo();
  if (HasFatalFailure()) return;
  std::vector<TPixels> seen{SnapshotPixels(kLabel3)};  // 100 % at the start
  std::vector<std::string> clicked;
  for (int i = 0; i < 4; ++i) {
    clicked.push_back("LythRadioButton" + std::to_string(i + 1));
    const TPixels headless = HeadlessAfterClicks(clicked);
    Click(kRadioLeft, kRadioTops[i] + 12);
    const TPixels& last = seen.back();
    EXPECT_TRUE(WaitFor([&] { return WindowPixels(kLabel3) != last; }))
        << "LythLabel3 did not change with radio button " << i + 1;
    EXPECT_TRUE(WaitFor([&] { return WindowPixels() == headless; }))
        << "radio button " << i + 1
        << ": the window differs from the headless rendering: " << Diff(WindowPixels(), headless);
    seen.push_back(WindowPixels(kLabel3));
    for (std::size_t k = 0; k + 1 < seen.size(); ++k)
      EXPECT_NE(seen.back(), seen[k]) << "radio button " << i + 1 << " looks like state " << k;
  }
  Click(kRadioLeft, kRadioTops[4] + 12);
  EXPECT_TRUE(WaitFor([&] { return WindowPixels() == snapshot_; }))
      << "\"100% Opacity\" did not restore the window: " << Diff(WindowPixels(), snapshot_);
}

// ---------------------------------------------------------------------------------------------
// Hints

TEST_F(DemoX11, RestingOnAControlShowsATranslucentBalloonUntilThePointerLeaves) {
  StartDemo();
  if (HasFatalFailure()) return;
  // LythLabel4 ("Shadow", hint "Default shadow") at (32, 216): its balloon, above the pointer,
  // stays within the window.
  const TPoint pointer = At(50, 232);
  const int before = popupsMapped_;
  const auto rested = Clock::now();
  MovePointer(pointer);
  ASSERT_TRUE(WaitFor([&] { return popupsMapped_ > before; })) << "no balloon";
  const auto after = std::chrono::duration_cast<milliseconds>(popupMapped_ - rested);
  EXPECT_LE(after.count(), 1000) << "the balloon came after " << after.count() << " ms";
  const Window balloon = popup_;
  ASSERT_NE(balloon, 0u);

  // Near the pointer.
  const TPoint at = Place(balloon), size = Size(balloon);
  const int dx = std::max({at.X - pointer.X, pointer.X - (at.X + size.X - 1), 0});
  const int dy = std::max({at.Y - pointer.Y, pointer.Y - (at.Y + size.Y - 1), 0});
  EXPECT_LE(std::max(dx, dy), 40) << "balloon at " << Show(at) << ", " << Show(size)
                                  << ", pointer at " << Show(pointer);
  ASSERT_GT(size.X, 24);
  ASSERT_GT(size.Y, 24);

  // Its body lets the window's pixels beneath show through. The balloon first shows what it
  // covers, then paints itself over that.
  const TBox box{at.X, at.Y, size.X, size.Y};
  const TBox inWindow{at.X - kLeft, at.Y - kTop, size.X, size.Y};
  ASSERT_TRUE(inWindow.X >= 0 && inWindow.Y >= 0 && inWindow.X + size.X <= kWidth &&
              inWindow.Y + size.Y <= kHeight)
      << "the balloon is not over the window";
  const TPixels beneath = SnapshotPixels(inWindow);
  ASSERT_TRUE(WaitFor([&] { return ScreenPixels(box) != beneath; })) << "the balloon is empty";
  const TPixels shown = ScreenPixels(box);
  // The band between the body's top border and the text (rows 2 to 6, away from the rounded
  // corners), in the green channel, which the blue body and the black shadow only darken: it
  // is darker than beneath and follows the texture beneath it.
  double sumBB = 0, sumSS = 0, sumBS = 0;
  int n = 0, darker = 0;
  for (int y = 2; y <= 6; ++y) {
    double rowB = 0, rowS = 0;
    int rowN = 0;
    std::vector<std::pair<double, double>> row;
    for (int x = 8; x < size.X - 16; ++x) {
      const std::size_t i = std::size_t((y * size.X + x) * 3 + 1);
      row.push_back({beneath[i], shown[i]});
      rowB += beneath[i];
      rowS += shown[i];
      ++rowN;
      darker += shown[i] < beneath[i];
    }
    for (auto [b, s] : row) {  // variation within each row, against the row's mean
      b -= rowB / rowN;
      s -= rowS / rowN;
      sumBB += b * b;
      sumSS += s * s;
      sumBS += b * s;
      ++n;
    }
  }
  const double correlation = sumBS / std::sqrt(sumBB * sumSS + 1e-9);
  EXPECT_GT(correlation, 0.8) << "the body does not show the texture beneath it";
  EXPECT_GT(darker, n * 9 / 10) << "the body does not tint what lies beneath";

  // Leaving the window takes it away at once (within a second, well before the hint's own
  // time runs out), and the window is whole again.
  DrainEvents();
  ASSERT_EQ(popup_, balloon) << "the balloon went before the pointer left";
  MovePointer({20, 20});
  EXPECT_TRUE(WaitFor([&] { return popup_ == 0; }, milliseconds(1000))) << "the balloon stays";
  EXPECT_TRUE(WaitFor([&] { return WindowPixels() == snapshot_; }))
      << Diff(WindowPixels(), snapshot_);
}

TEST_F(DemoX11, RestingOnLabel2ShowsNoBalloon) {
  StartDemo();
  if (HasFatalFailure()) return;
  const int before = popupsMapped_;
  MovePointer(At(60, 106));  // on "Not Anti-Aliased"
  // Nothing to wait for: long enough for the hint pause and a balloon to come.
  WaitFor([] { return false; }, milliseconds(1500));
  EXPECT_EQ(popupsMapped_, before) << "a balloon over LythLabel2";
  // The next control's hint comes as usual, so nothing stood in the way.
  MovePointer(At(70, 150));  // LythLabel3
  EXPECT_TRUE(WaitFor([&] { return popupsMapped_ > before; })) << "no balloon over LythLabel3";
}

// ---------------------------------------------------------------------------------------------
// Dragging the window by its title bar: by the program's own move loop when there is no window
// manager, by openbox through _NET_WM_MOVERESIZE when there is.

class DemoX11Drag : public DemoX11, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DemoX11::SetUp();
    if (HasFatalFailure()) return;
    if (GetParam()) StartWindowManager();
    if (HasFatalFailure()) return;
    StartDemo();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Place(), (TPoint{kLeft, kTop}));
  }
};

TEST_P(DemoX11Drag, DragOnTheBandMovesTheWindowByTheDragDistance) {
  const TPoint by{37, 23};
  DragOnTheBand(kBandX, kBandTop, by, GetParam());
  if (HasFatalFailure()) return;
  EXPECT_TRUE(WaitForPlace(TPoint{kLeft + by.X, kTop + by.Y}))
      << "the window stands at " << Show(Place());
  EXPECT_TRUE(WaitFor([&] { return WindowPixels() == snapshot_; }))
      << "the moved window: " << Diff(WindowPixels(), snapshot_);
  // The band's last row drags too.
  const TPoint back{-50, -30};
  DragOnTheBand(kBandX, kBandBottom, back, GetParam());
  if (HasFatalFailure()) return;
  EXPECT_TRUE(WaitForPlace(TPoint{kLeft + by.X + back.X, kTop + by.Y + back.Y}))
      << "the window stands at " << Show(Place());
}

TEST_P(DemoX11Drag, DragJustBelowTheBandDoesNotMoveTheWindow) {
  const int moves = moveRequests_;
  PressToDrag(kBandX, kBandBottom + 1);
  MovePointer(At(kBandX + 37, kBandBottom + 1 + 23));
  MovePointer(At(kBandX + 40, kBandBottom + 1 + 30));
  Button(false);
  DrainEvents();
  EXPECT_EQ(Place(), (TPoint{kLeft, kTop}));
  EXPECT_EQ(moveRequests_, moves);
  // A drag on the band after it moves the window by its own distance only: the program has
  // handled the first drag by then, since it takes events in order.
  const TPoint by{-20, 16};
  DragOnTheBand(kBandX, kBandTop + 4, by, GetParam());
  if (HasFatalFailure()) return;
  EXPECT_TRUE(WaitForPlace(TPoint{kLeft + by.X, kTop + by.Y}))
      << "the window stands at " << Show(Place());
}

INSTANTIATE_TEST_SUITE_P(Mover, DemoX11Drag, ::testing::Values(false, true), [](const auto& info) {
  return info.param ? "WindowManager" : "OwnMoveLoop";
});

// ---------------------------------------------------------------------------------------------
// The end

TEST_F(DemoX11, ExitButtonEndsTheProgramWithStatusZeroWithinASecond) {
  StartDemo();
  if (HasFatalFailure()) return;
  Click(kExit.X, kExit.Y);
  const auto clicked = Clock::now();
  const std::optional<int> status = demo_.WaitFor(milliseconds(3000));
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - clicked);
  ASSERT_TRUE(status.has_value()) << "still running 3 s after the click";
  EXPECT_LE(took.count(), 1000) << "it took " << took.count() << " ms";
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// The server going away ends the demo with one line and status 1; the backend frees what it held
// for the server on that path too (the graphics context, the shared image), so a sanitizer build
// reports no leak.
TEST_F(DemoX11, LostServerEndsTheProgramWithOneLineAndNothingLeaked) {
  const std::string output =
      ::testing::TempDir() + "lyth_e2e_lost_" + std::to_string(getpid()) + ".txt";
  StartDemo(output);
  if (HasFatalFailure()) return;
  XCloseDisplay(probe_);
  probe_ = nullptr;
  server_.Stop();
  const std::optional<int> status = demo_.WaitFor(kStartPatience);
  ASSERT_TRUE(status.has_value()) << "still running after the server went";
  std::string text;
  if (FILE* f = std::fopen(output.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  std::remove(output.c_str());
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ":\n" << text;
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_EQ(text, "lost connection to the X server\n");
}

}  // namespace
