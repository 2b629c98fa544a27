// The X11 backend against a real X server (tests/run-with-xvfb.sh starts one). A second
// connection, the probe, looks at what the server holds and plays the user through XTest.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/graphics/Icon.h"
#include "lyth/platform/x11/X11Backend.h"
#include "lyth/platform/x11/X11Pixels.h"
#include "tests/support/X11Probe.h"

// Xlib last: its macros must not reach the platform headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace lyth {
namespace {

// Equality compares all five fields, so an expected event has to carry the fillers the client
// records: mbLeft for "move" and "leave", and position (0, 0) for "leave".
struct TEvent {
  std::string Kind;  // "move", "down", "up", "leave"
  TMouseButton Button = mbLeft;
  TShiftState Shift;
  int X = 0;
  int Y = 0;
  friend bool operator==(const TEvent&, const TEvent&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TEvent& e) {
    // std::hex sticks to the stream, so std::dec has to follow the shift bits or the coordinates
    // would print in hexadecimal as well.
    return os << e.Kind << " button " << int(e.Button) << " shift 0x" << std::hex << e.Shift.Bits()
              << std::dec << " at (" << e.X << ", " << e.Y << ")";
  }
};

// A window's client: a surface with a known pattern, and a record of every call.
class TTestClient final : public TNativeWindowClient {
 public:
  TTestClient(int width, int height, int pixelBytes = 3, int seed = 1)
      : pixels_(std::size_t(width * height * pixelBytes)) {
    // The view points straight into pixels_ with rows packed without padding. The vector must
    // therefore keep its size after construction, and a copied client would still view the
    // original's pixels.
    view_ = {pixels_.data(), width, height, std::ptrdiff_t(width * pixelBytes), pixelBytes};
    Fill(seed);
  }
  // Each channel depends on the position in its own way, so shifted, mirrored or swapped pixels
  // show up in a comparison. Values wrap at 256. With seed 3 the pixel (10, 20) is blue 53, green
  // 60 + 21 = 81, red 30 + 39 = 69. Changes only the memory; the server sees nothing until the
  // area is presented or an Expose is answered.
  void Fill(int seed) {
    for (int y = 0; y < view_.Height; ++y)
      for (int x = 0; x < view_.Width; ++x) {
        std::uint8_t* p = view_.At(x, y);
        p[0] = std::uint8_t(x * 5 + seed);
        p[1] = std::uint8_t(y * 3 + seed * 7);
        p[2] = std::uint8_t((x ^ y) + seed * 13);
        // The fourth byte is padding; Pixels leaves it out, so it plays no part in comparisons.
        if (view_.PixelBytes == 4) p[3] = 0;
      }
  }
  void FillColor(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    for (int y = 0; y < view_.Height; ++y)
      for (int x = 0; x < view_.Width; ++x) {
        std::uint8_t* p = view_.At(x, y);
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
  }
  // The pixels of `area` as blue-green-red triples.
  std::vector<std::uint8_t> Pixels(const TRect& area) const {
    std::vector<std::uint8_t> out;
    // Right and Bottom are exclusive, and the area has to lie inside the surface, since no
    // clipping is done here.
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x) {
        const std::uint8_t* p = view_.At(x, y);
        // Three bytes are taken whatever PixelBytes is, so that surfaces of 3 and 4 bytes a pixel
        // both compare directly with the triples ServerPixels returns.
        out.insert(out.end(), p, p + 3);
      }
    return out;
  }
  TRect Area() const { return {0, 0, view_.Width, view_.Height}; }

  // Hands out the live memory, not a copy, so a later Fill changes what the same view shows. The
  // separate counter lets a test prove that the backend asked for pixels and made no other call.
  TPixelView NativeSurface() override {
    ++SurfaceCalls;
    return view_;
  }
  void NativeMouseMove(TShiftState Shift, int X, int Y) override {
    Record({"move", mbLeft, Shift, X, Y});
  }
  void NativeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Record({"down", Button, Shift, X, Y});
    // Runs after the event is recorded and still inside the backend's dispatch. The move loop
    // tests rely on this to start RunMoveLoop from within a press, as a program would.
    if (OnDown) OnDown();
  }
  void NativeMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Record({"up", Button, Shift, X, Y});
  }
  void NativeMouseLeave() override { Record({"leave", mbLeft, {}, 0, 0}); }
  void NativeClose() override {
    ++OtherCalls;
    ++Closes;
  }
  void NativeMoved(int Left, int Top) override {
    ++OtherCalls;
    Moves.push_back({Left, Top});
  }

  // Keeps the order of arrival, so back() on the result is the latest event of that kind.
  std::vector<TEvent> Of(const std::string& kind) const {
    std::vector<TEvent> out;
    for (const TEvent& e : Events)
      if (e.Kind == kind) out.push_back(e);
    return out;
  }

  int SurfaceCalls = 0;
  int OtherCalls = 0;  // every call but NativeSurface
  int Closes = 0;
  std::vector<TEvent> Events;
  std::vector<TPoint> Moves;
  std::function<void()> OnDown;

 private:
  // Mouse callbacks are counted here; NativeClose and NativeMoved bypass this and raise OtherCalls
  // themselves.
  void Record(const TEvent& e) {
    ++OtherCalls;
    Events.push_back(e);
  }
  // Owns the memory view_ points into.
  std::vector<std::uint8_t> pixels_;
  TPixelView view_;
};

// "" when two pixel buffers are equal, else where they first differ.
std::string Diff(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
  // The sizes must match before the loop, which indexes both buffers with one counter. It reports
  // only the first difference; byte 7, for example, is the green byte of pixel 2.
  if (got.size() != want.size())
    return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return "byte " + std::to_string(i) + " (pixel " + std::to_string(i / 3) + ") is " +
             std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
  return "";
}

class X11Test : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, but TearDown still runs,
  // so it has to cope with members that were not set.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server: run tests/run-with-xvfb.sh";
    Open({});
    probe_ = XOpenDisplay(nullptr);
    ASSERT_NE(probe_, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(probe_, &event, &error, &major, &minor));
    // Every test starts with the pointer in a corner and no button down.
    XTestFakeMotionEvent(probe_, 0, 1, 1, CurrentTime);
    // Xlib buffers requests; the sync sends the motion and waits until the server has processed
    // it.
    XSync(probe_, False);
  }
  void TearDown() override {
    // Windows go before the backend that created them.
    windows_.clear();
    backend_.reset();
    if (probe_) XCloseDisplay(probe_);
  }

  // Can be called again in a test to change the options, but every reference returned by Create
  // before that dangles afterwards. The explicit reset ends the old backend before the new one
  // opens; the assignment alone would have both alive at once.
  void Open(const TX11Options& options) {
    windows_.clear();
    backend_.reset();
    backend_ = OpenX11Backend(options);
  }

  // The fixture owns the window, and the reference stays good while windows_ grows because the
  // vector holds pointers. A client declared in the test body is destroyed before TearDown drops
  // its window, so a window must not call its client while it is being destroyed.
  TNativeWindow& Create(TTestClient& client, const TRect& bounds, bool popup = false,
                        bool decorated = false, const std::string& title = "test") {
    TNativeWindowParams params;
    params.Bounds = bounds;
    params.Popup = popup;
    params.Decorated = decorated;
    params.Title = title;
    windows_.push_back(backend_->CreateNativeWindow(client, params));
    return *windows_.back();
  }
  // Window ids belong to the server, not to a connection, so the probe can use the backend's.
  Window Id(TNativeWindow& w) { return Window(backend_->XWindowOf(w)); }

  // Shows a window and lets the backend answer the Expose of its mapping.
  void Show(TNativeWindow& w) {
    w.SetVisible(true, false);
    Settle();
  }

  // Everything the probe did has reached the server, and every event it caused has been handled.
  void Settle() {
    XSync(probe_, False);
    XSync(backend_->XDisplay(), False);
    while (backend_->DispatchEvents(0)) {
    }
    XSync(backend_->XDisplay(), False);
  }
  // A white window of the probe's own mapped over the screen's X, Y, W x H and destroyed again:
  // what it covered is exposed, and every event that caused has been handled.
  void UncoverAfterAWhiteWindow(int X, int Y, int W, int H) {
    Window cover =
        XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), X, Y, unsigned(W), unsigned(H), 0, 0,
                            WhitePixel(probe_, DefaultScreen(probe_)));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(probe_, cover, CWOverrideRedirect, &attributes);
    XMapRaised(probe_, cover);
    XSync(probe_, False);
    XDestroyWindow(probe_, cover);
    Settle();
  }
  // Runs the backend's loop until `done` holds (a bound keeps a broken backend from hanging).
  bool DispatchUntil(const std::function<bool()>& done) {
    XSync(probe_, False);
    for (int i = 0; i < 500 && !done(); ++i) backend_->DispatchEvents(10);
    return done();
  }

  TPoint Origin(Window w) {
    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's (0, 0) to the root gives a screen position even when a window
    // manager has put the window inside a frame; the x and y of its attributes would be relative
    // to that frame.
    XTranslateCoordinates(probe_, w, DefaultRootWindow(probe_), 0, 0, &x, &y, &child);
    return {x, y};
  }

  // The server's pixels of `area` of a window, as blue-green-red triples.
  std::vector<std::uint8_t> ServerPixels(Window w, const TRect& area) {
    return lyth::testing::ServerPixels(probe_, w, area);
  }
  std::vector<std::uint8_t> ScreenRead(const TRect& area) {
    // Packed triples without row padding, the same form as Pixels and ServerPixels, so Diff can
    // compare them. The area is in screen coordinates.
    std::vector<std::uint8_t> out(std::size_t(area.Width() * area.Height() * 3));
    backend_->Screen().Read(area, {out.data(), area.Width(), area.Height(), area.Width() * 3, 3});
    return out;
  }
  std::vector<long> LongProperty(Window w, const char* name) {
    return lyth::testing::LongProperty(probe_, w, name);
  }

  // Takes screen coordinates. The events only wait at the server when this returns; the client
  // hears of them once the test dispatches.
  void Click(int x, int y, unsigned button = 1) {
    XTestFakeMotionEvent(probe_, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(probe_, button, True, CurrentTime);
    XTestFakeButtonEvent(probe_, button, False, CurrentTime);
    XSync(probe_, False);
  }

  // Declared before windows_, so that the members' own destruction also ends the windows first.
  std::unique_ptr<TX11Backend> backend_;
  std::vector<std::unique_ptr<TNativeWindow>> windows_;
  Display* probe_ = nullptr;
};

TEST_F(X11Test, WindowStandsAtItsBoundsWithoutDecorations) {
  TTestClient client(200, 150);
  TNativeWindow& w = Create(client, Rect(100, 120, 300, 270), false, false, "Lyth test");
  Show(w);
  const Window id = Id(w);

  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(probe_, id, &a));
  EXPECT_EQ(a.map_state, IsViewable);
  // Not override-redirect: a window manager still sees this window and may manage it, unlike the
  // pop-ups.
  EXPECT_FALSE(a.override_redirect);
  EXPECT_EQ(a.border_width, 0);
  EXPECT_EQ(a.width, 200);
  EXPECT_EQ(a.height, 150);
  EXPECT_EQ(Origin(id), Point(100, 120));
  EXPECT_EQ(w.Bounds(), Rect(100, 120, 300, 270));

  // Motif hints: the decorations flag with no decorations; run-time changes rewrite them.
  const std::vector<long> undecorated = {2, 0, 0, 0, 0};
  // The five values are flags, functions, decorations, input mode and status. Flag 2 says that the
  // decorations field counts; there 0 asks for none and 1 for all of them.
  const std::vector<long> decorated = {2, 0, 1, 0, 0};
  EXPECT_EQ(LongProperty(id, "_MOTIF_WM_HINTS"), undecorated);
  w.SetDecorated(true);
  Settle();
  EXPECT_EQ(LongProperty(id, "_MOTIF_WM_HINTS"), decorated);
  w.SetDecorated(false);
  Settle();
  EXPECT_EQ(LongProperty(id, "_MOTIF_WM_HINTS"), undecorated);

  char* name = nullptr;
  ASSERT_TRUE(XFetchName(probe_, id, &name));
  EXPECT_STREQ(name, "Lyth test");
  // XFetchName allocates the string, so it is freed before the pointer is used again.
  XFree(name);
  w.SetTitle("Other");
  Settle();
  ASSERT_TRUE(XFetchName(probe_, id, &name));
  EXPECT_STREQ(name, "Other");
  XFree(name);

  // Window managers place a window where the program says only with these hints.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(probe_, id, &hints, &supplied));
  EXPECT_TRUE(hints.flags & USPosition);
  EXPECT_TRUE(hints.flags & PPosition);
  // With static gravity the requested position means the client area itself, so a frame added
  // around it does not shift it.
  EXPECT_EQ(hints.win_gravity, StaticGravity);

  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(probe_, id, &protocols, &count));
  // With this protocol listed, a window manager asks the program to close instead of cutting its
  // connection.
  ASSERT_EQ(count, 1);
  EXPECT_EQ(protocols[0], XInternAtom(probe_, "WM_DELETE_WINDOW", False));
  XFree(protocols);

  // The program's own moves are not reported back to it.
  w.SetBounds(Rect(50, 60, 250, 210));
  Settle();
  EXPECT_EQ(Origin(id), Point(50, 60));
  EXPECT_EQ(w.Bounds(), Rect(50, 60, 250, 210));
  // Settle has dispatched the events the move caused, so an echo would have been recorded by now.
  EXPECT_TRUE(client.Moves.empty());
}

// _NET_WM_ICON: width, height, then 0xAARRGGBB a pixel. An empty icon takes it away, and so does
// one too large for a request (the server would refuse it); pop-ups have none.
TEST_F(X11Test, IconIsTheWindowsNetWmIcon) {
  TTestClient client(40, 30);
  TNativeWindow& w = Create(client, Rect(10, 10, 50, 40));
  TNativeWindow& popup = Create(client, Rect(60, 10, 100, 40), true);
  TBitmap colours, alpha;
  colours.SetSize(2, 1);
  alpha.SetSize(2, 1);
  Byte* c = colours.ScanLine(0);
  c[0] = 0x30, c[1] = 0x20, c[2] = 0x10;  // blue, green, red of (0, 0)
  c[3] = 0xFF;
  // Three bytes are one pixel of the alpha map, so only the first pixel gets opacity 0x80.
  std::memset(alpha.ScanLine(0), 0x80, 3);
  TIcon icon;
  icon.SetPictures(colours, &alpha);
  w.SetIcon(icon);
  popup.SetIcon(icon);
  Settle();
  // Xlib hands format-32 data back as longs, sign-extended: the low 32 bits are the values.
  std::vector<std::uint32_t> got;
  for (long v : LongProperty(Id(w), "_NET_WM_ICON")) got.push_back(std::uint32_t(v));
  // Size 2 x 1, then alpha 0x80, red 0x10, green 0x20, blue 0x30 packed as 0x80102030. The second
  // pixel has only its blue set; the zeros in the rest of 0x000000FF rely on new bitmaps starting
  // at zero.
  EXPECT_EQ(got, (std::vector<std::uint32_t>{2, 1, 0x80102030, 0x000000FF}));
  EXPECT_TRUE(LongProperty(Id(popup), "_NET_WM_ICON").empty());
  w.SetIcon(TIcon());
  Settle();
  EXPECT_TRUE(LongProperty(Id(w), "_NET_WM_ICON").empty());

  // Both functions count in units of four bytes, and the extended one gives 0 when the server
  // lacks big requests.
  const long units = XExtendedMaxRequestSize(probe_) > 0 ? XExtendedMaxRequestSize(probe_)
                                                         : XMaxRequestSize(probe_);
  TBitmap big;
  // Rounding down and adding one makes the square exceed the limit. With 65535 units the root is
  // 255.99, the side 256, and 256 x 256 = 65536 values pass it even before the request's header.
  const int side = int(std::sqrt(double(units))) + 1;  // side x side longs pass the limit
  big.SetSize(side, side);
  // The small icon goes back first: the property was already empty, so without this the last check
  // would pass even if the large icon were simply ignored.
  w.SetIcon(icon);
  TIcon large;
  large.SetPictures(big, nullptr);
  w.SetIcon(large);
  Settle();
  EXPECT_TRUE(LongProperty(Id(w), "_NET_WM_ICON").empty());
}

TEST_F(X11Test, MovesAndCloseRequestsOfOthersReachTheClient) {
  TTestClient client(80, 60);
  TNativeWindow& w = Create(client, Rect(10, 10, 90, 70));
  Show(w);
  const Window id = Id(w);

  // As a window manager would move it.
  XMoveWindow(probe_, id, 400, 300);
  ASSERT_TRUE(DispatchUntil([&] { return !client.Moves.empty(); }));
  EXPECT_EQ(client.Moves.back(), Point(400, 300));
  // The backend's own record of the bounds follows the outside move and keeps the size: 400 + 80
  // and 300 + 60.
  EXPECT_EQ(w.Bounds(), Rect(400, 300, 480, 360));

  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(probe_, "WM_DELETE_WINDOW", False));
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client selected. This is how close requests arrive.
  XSendEvent(probe_, id, False, NoEventMask, &e);
  ASSERT_TRUE(DispatchUntil([&] { return client.Closes == 1; }));
}

struct TSurfaceCase {
  const char* Name;
  bool Shm;
  int PixelBytes;
  // Makes test output show the case's name instead of the struct's raw bytes.
  friend void PrintTo(const TSurfaceCase& c, std::ostream* os) { *os << c.Name; }
};

class X11Surface : public X11Test, public ::testing::WithParamInterface<TSurfaceCase> {};

TEST_P(X11Surface, ServerShowsTheSurface) {
  Open({.DisplayName = "", .UseShm = GetParam().Shm, .OwnMoveLoop = false});
  if (GetParam().Shm && !backend_->UsesShm()) GTEST_SKIP() << "the server offers no MIT-SHM";
  TTestClient client(120, 90, GetParam().PixelBytes, 3);
  TNativeWindow& w = Create(client, Rect(30, 40, 150, 130));
  const TRect all = client.Area();

  // The Expose of the mapping is answered from the surface.
  Show(w);
  const Window id = Id(w);
  EXPECT_GT(client.SurfaceCalls, 0);
  EXPECT_EQ(Diff(ServerPixels(id, all), client.Pixels(all)), "");
  // Once the backend has waited for events, presents go through the shared image.
  EXPECT_FALSE(backend_->PresentsThroughSharedImage(w));
  backend_->DispatchEvents(1);
  EXPECT_EQ(backend_->PresentsThroughSharedImage(w), GetParam().Shm);

  // A window over it goes away: the uncovered pixels come back from the surface alone (the
  // window has no background, so unanswered they would keep the other window's white).
  const int calls = client.SurfaceCalls;
  UncoverAfterAWhiteWindow(50, 60, 60, 40);
  EXPECT_GT(client.SurfaceCalls, calls);
  EXPECT_EQ(client.OtherCalls, 0);
  EXPECT_EQ(Diff(ServerPixels(id, all), client.Pixels(all)), "");

  // Only the presented area changes on the server.
  const std::vector<std::uint8_t> before = client.Pixels(all);
  client.Fill(9);
  const TRect area = Rect(10, 20, 50, 60);
  w.Present(area);
  XSync(backend_->XDisplay(), False);
  const std::vector<std::uint8_t> shown = ServerPixels(id, all);
  const std::vector<std::uint8_t> now = client.Pixels(all);
  int wrong = 0;
  for (int y = 0; y < all.Bottom; ++y)
    for (int x = 0; x < all.Right; ++x) {
      const std::size_t i = std::size_t((y * all.Right + x) * 3);
      const auto& expected = area.Contains({x, y}) ? now : before;
      for (int k = 0; k < 3; ++k) wrong += shown[i + k] != expected[i + k];
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(backend_->UsesShm(), GetParam().Shm);
}

TEST_P(X11Surface, AWholePresentAfterTheMappingAnswersTheMappingsExpose) {
  Open({.DisplayName = "", .UseShm = GetParam().Shm, .OwnMoveLoop = false});
  if (GetParam().Shm && !backend_->UsesShm()) GTEST_SKIP() << "the server offers no MIT-SHM";
  TTestClient client(120, 90, GetParam().PixelBytes, 5);
  TNativeWindow& w = Create(client, Rect(30, 40, 150, 130));
  const TRect all = client.Area();
  const Window id = Id(w);

  // Painted at once, as a program's first frame is: the Expose the mapping causes is already
  // answered, so the surface is not read (nor put) a second time.
  w.SetVisible(true, false);
  w.Present(all);
  int calls = client.SurfaceCalls;
  Settle();
  EXPECT_EQ(client.SurfaceCalls, calls);
  EXPECT_EQ(Diff(ServerPixels(id, all), client.Pixels(all)), "");

  // What the server exposes later is presented again.
  UncoverAfterAWhiteWindow(50, 60, 60, 40);
  EXPECT_GT(client.SurfaceCalls, calls);
  EXPECT_EQ(Diff(ServerPixels(id, all), client.Pixels(all)), "");

  // Mapped again with only a part presented: the Expose of that mapping is answered whole.
  w.SetVisible(false, false);
  Settle();
  client.Fill(11);
  w.SetVisible(true, false);
  w.Present(Rect(0, 0, 10, 10));
  calls = client.SurfaceCalls;
  Settle();
  EXPECT_GT(client.SurfaceCalls, calls);
  EXPECT_EQ(Diff(ServerPixels(id, all), client.Pixels(all)), "");

  // Through the shared image once the backend waited; resized, the window presents in bands
  // again (the shared image of the old size is gone) until the next wait makes a new one.
  backend_->DispatchEvents(1);
  EXPECT_EQ(backend_->PresentsThroughSharedImage(w), GetParam().Shm);
  client.Fill(12);
  w.Present(all);
  XSync(backend_->XDisplay(), False);
  EXPECT_EQ(Diff(ServerPixels(id, all), client.Pixels(all)), "");
  w.SetBounds(Rect(30, 40, 140, 120));
  Settle();
  client.Fill(13);
  const TRect smaller = Rect(0, 0, 110, 80);
  w.Present(smaller);
  XSync(backend_->XDisplay(), False);
  EXPECT_FALSE(backend_->PresentsThroughSharedImage(w));
  EXPECT_EQ(Diff(ServerPixels(id, smaller), client.Pixels(smaller)), "");
  backend_->DispatchEvents(1);
  EXPECT_EQ(backend_->PresentsThroughSharedImage(w), GetParam().Shm);
  client.Fill(14);
  w.Present(smaller);
  XSync(backend_->XDisplay(), False);
  EXPECT_EQ(Diff(ServerPixels(id, smaller), client.Pixels(smaller)), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, X11Surface,
                         ::testing::Values(TSurfaceCase{"Shm24", true, 3},
                                           TSurfaceCase{"Put24", false, 3},
                                           TSurfaceCase{"Shm32", true, 4},
                                           TSurfaceCase{"Put32", false, 4}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(X11Test, PointerInputReachesTheClientInClientPixels) {
  TTestClient client(200, 150);
  TNativeWindow& w = Create(client, Rect(100, 100, 300, 250));
  Show(w);

  struct TCase {
    unsigned XButton;
    KeySym Modifier;  // held during the click; 0: none
    TMouseButton Button;
    // X reports the button state from just before an event. The backend therefore has to add the
    // pressed button on a press and take the released one away, which is why Up holds modifiers
    // only.
    TShiftState Down;
    TShiftState Up;
  };
  const TCase cases[] = {
      {1, 0, mbLeft, {ssLeft}, {}},
      {2, 0, mbMiddle, {ssMiddle}, {}},
      {3, 0, mbRight, {ssRight}, {}},
      {1, XK_Shift_L, mbLeft, {ssShift, ssLeft}, {ssShift}},
      {1, XK_Control_L, mbLeft, {ssCtrl, ssLeft}, {ssCtrl}},
      {3, XK_Alt_L, mbRight, {ssAlt, ssRight}, {ssAlt}},
  };
  int i = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(i);
    const int x = 20 + 30 * i, y = 30 + 10 * i;  // far apart: no double clicks
    ++i;
    client.Events.clear();
    // XKeysymToKeycode gives 0 for a key the server's keyboard lacks. No key is pressed then, and
    // the comparison of the shift states fails.
    const KeyCode key = c.Modifier ? XKeysymToKeycode(probe_, c.Modifier) : 0;
    if (key) XTestFakeKeyEvent(probe_, key, True, CurrentTime);
    Click(100 + x, 100 + y, c.XButton);
    // Keys held through XTest belong to the server, not to this test; one left down would add its
    // modifier to the following cases and tests.
    if (key) XTestFakeKeyEvent(probe_, key, False, CurrentTime);
    ASSERT_TRUE(DispatchUntil([&] { return !client.Of("up").empty(); }));
    // The release is the last event of a click, so once it has arrived the list of presses is
    // complete and must hold exactly one.
    EXPECT_EQ(client.Of("down"), std::vector<TEvent>({{"down", c.Button, c.Down, x, y}}));
    EXPECT_EQ(client.Of("up"), std::vector<TEvent>({{"up", c.Button, c.Up, x, y}}));
  }

  // Wheel buttons are no mouse buttons: only the left click after them arrives.
  client.Events.clear();
  Click(150, 150, 4);
  Click(150, 150, 5);
  Click(160, 170, 1);
  ASSERT_TRUE(DispatchUntil([&] { return !client.Of("up").empty(); }));
  // Events arrive in order, so the wheel clicks had been handled before this release. The position
  // is 160 - 100 and 170 - 100.
  EXPECT_EQ(client.Of("down"), std::vector<TEvent>({{"down", mbLeft, {ssLeft}, 60, 70}}));

  // Motion, the cursor's position and leaving.
  client.Events.clear();
  XTestFakeMotionEvent(probe_, 0, 133, 144, CurrentTime);
  ASSERT_TRUE(DispatchUntil([&] { return !client.Of("move").empty(); }));
  EXPECT_EQ(client.Of("move").back(), (TEvent{"move", mbLeft, {}, 33, 44}));
  EXPECT_EQ(backend_->CursorPos(), Point(133, 144));
  XTestFakeMotionEvent(probe_, 0, 20, 20, CurrentTime);
  ASSERT_TRUE(DispatchUntil([&] { return !client.Of("leave").empty(); }));
  EXPECT_EQ(backend_->CursorPos(), Point(20, 20));
}

TEST_F(X11Test, QuickSecondPressIsADoubleClick) {
  TTestClient client(100, 100);
  TNativeWindow& w = Create(client, Rect(100, 100, 200, 200));
  Show(w);
  Click(150, 150);
  // One pixel away from the first press: the second still has to count as a double click.
  Click(151, 150);
  Click(151, 150);
  // All three clicks were sent back to back before any was dispatched, so the backend's speed does
  // not stretch the gaps between them.
  ASSERT_TRUE(DispatchUntil([&] { return client.Of("down").size() == 3; }));
  const std::vector<TEvent> downs = client.Of("down");
  EXPECT_FALSE(downs[0].Shift.Contains(ssDouble));
  EXPECT_TRUE(downs[1].Shift.Contains(ssDouble));
  EXPECT_FALSE(downs[2].Shift.Contains(ssDouble));  // a third press starts over
}

TEST_F(X11Test, CaptureKeepsThePointerWhenItLeaves) {
  TTestClient client(100, 100);
  TNativeWindow& w = Create(client, Rect(100, 100, 200, 200));
  Show(w);
  w.SetCapture(true);
  Settle();
  XTestFakeMotionEvent(probe_, 0, 50, 60, CurrentTime);
  Settle();
  ASSERT_FALSE(client.Of("move").empty());
  // Coordinates go negative left of and above the window: 50 - 100 and 60 - 100.
  EXPECT_EQ(client.Of("move").back(), (TEvent{"move", mbLeft, {}, -50, -40}));

  w.SetCapture(false);
  Settle();
  // Cleared only after Settle, so that events caused by giving up the capture do not count against
  // the next motion.
  client.Events.clear();
  XTestFakeMotionEvent(probe_, 0, 40, 40, CurrentTime);
  Settle();
  EXPECT_TRUE(client.Of("move").empty());
}

TEST_F(X11Test, PopupCapturesAndShowsThePixelsBeneath) {
  // Holds only on a server started with this screen size.
  EXPECT_EQ(backend_->Screen().Size(), (TSize{1024, 768}));
  TTestClient main(200, 150, 3, 5);
  TNativeWindow& w = Create(main, Rect(100, 100, 300, 250));
  Show(w);

  TTestClient hint(60, 40);
  hint.FillColor(0x20, 0xC0, 0xF0);
  // Lies wholly within the main window, at client pixels (50, 30) to (110, 70), and matches the
  // hint's 60 x 40 surface. Offset(-100, -100) turns it into the main window's coordinates.
  const TRect place = Rect(150, 130, 210, 170);
  TNativeWindow& popup = Create(hint, place, true);
  Settle();

  // Before it shows, the screen under it is the main window's.
  EXPECT_EQ(Diff(ScreenRead(place), main.Pixels(place.Offset(-100, -100))), "");
  // Beyond our window the screen is the server's.
  const TRect straddling = Rect(80, 90, 140, 130);
  // The area starts 20 columns left of and 10 rows above the window, so one read has to join
  // server pixels with surface pixels. The main window was presented by Show, so the root window
  // holds the same picture.
  EXPECT_EQ(Diff(ScreenRead(straddling), ServerPixels(DefaultRootWindow(probe_), straddling)), "");
  // Our windows come from their surfaces, not from the root window (which a compositing manager
  // leaves empty): a change not yet presented shows.
  main.FillColor(1, 2, 3);
  EXPECT_EQ(Diff(ScreenRead(place), main.Pixels(place.Offset(-100, -100))), "");
  EXPECT_NE(
      Diff(ServerPixels(DefaultRootWindow(probe_), place), main.Pixels(place.Offset(-100, -100))),
      "");
  // Restores the pattern the server still shows, so surface and server agree again for the checks
  // after the pop-up.
  main.Fill(5);

  Window focus = 0, focusAfter = 0;
  int revert = 0;
  XGetInputFocus(probe_, &focus, &revert);
  popup.SetTopmost(true);
  popup.SetVisible(true, false);
  Settle();
  XGetInputFocus(probe_, &focusAfter, &revert);
  // Showing the pop-up must leave the keyboard focus where it was.
  EXPECT_EQ(focusAfter, focus);

  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(probe_, Id(popup), &a));
  EXPECT_TRUE(a.override_redirect);
  EXPECT_EQ(a.border_width, 0);
  EXPECT_EQ(a.map_state, IsViewable);
  EXPECT_EQ(Origin(Id(popup)), Point(150, 130));
  EXPECT_EQ(Diff(ServerPixels(DefaultRootWindow(probe_), place), hint.Pixels(hint.Area())), "");
  EXPECT_EQ(Diff(ScreenRead(place), hint.Pixels(hint.Area())), "");  // above the main window

  popup.SetVisible(false, false);
  Settle();
  // A hidden window no longer counts when the screen is read, and the server's copy was repaired
  // by the Expose that Settle answered.
  EXPECT_EQ(Diff(ScreenRead(place), main.Pixels(place.Offset(-100, -100))), "");
  EXPECT_EQ(
      Diff(ServerPixels(DefaultRootWindow(probe_), place), main.Pixels(place.Offset(-100, -100))),
      "");
}

TEST_F(X11Test, OwnMoveLoopMovesTheWindowByTheDragDistance) {
  backend_->SetOwnMoveLoop(true);
  TTestClient client(150, 100);
  TNativeWindow& w = Create(client, Rect(200, 200, 350, 300));
  Show(w);

  // Without a pressed button there is nothing to drag.
  backend_->SetMoveLoopHook([](int) { ADD_FAILURE() << "the loop ran"; });
  // Has to return at once: with no button held, no release would come to end a loop.
  w.RunMoveLoop();
  EXPECT_EQ(w.Bounds(), Rect(200, 200, 350, 300));

  // The loop gets its input at known points: the drag at its first wait, the release at its
  // second.
  int steps = 0;
  backend_->SetMoveLoopHook([&](int step) {
    steps = step + 1;
    // The press was at (210, 205), so this is a drag by (37, 23), and the bounds become 200 + 37 =
    // 237, 200 + 23 = 223, 350 + 37 = 387 and 300 + 23 = 323.
    if (step == 0) XTestFakeMotionEvent(probe_, 0, 210 + 37, 205 + 23, CurrentTime);
    if (step == 1) XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
    // Without the sync the faked input would stay in the probe's buffer while the loop waits for
    // it.
    XSync(probe_, False);
  });
  bool returned = false;
  client.OnDown = [&] {
    w.SetCapture(false);  // as the title bar does before the move request
    // Runs nested inside DispatchUntil's dispatch; the flag set after it is what lets the outer
    // wait finish.
    w.RunMoveLoop();
    returned = true;
  };
  XTestFakeMotionEvent(probe_, 0, 210, 205, CurrentTime);
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  ASSERT_TRUE(DispatchUntil([&] { return returned; }));
  // At least two waits, since the loop may wake up more often than the two inputs require.
  EXPECT_GE(steps, 2);
  EXPECT_EQ(w.Bounds(), Rect(237, 223, 387, 323));
  EXPECT_EQ(Origin(Id(w)), Point(237, 223));
  ASSERT_FALSE(client.Moves.empty());
  EXPECT_EQ(client.Moves.back(), Point(237, 223));

  // The release belonged to the loop.
  Settle();
  EXPECT_TRUE(client.Of("up").empty());
  // Checked after Settle: the whole drag is reported as one move, and no late event repeats it.
  EXPECT_EQ(client.Moves.size(), 1u);
}

// The loop holds the pointer until it has read the release: a press that comes in that time
// (the user's next one, on a busy machine) is the client's, after the loop, not lost with the grab.
TEST_F(X11Test, PressBeforeTheOwnMoveLoopHasReadItsReleaseReachesTheClient) {
  backend_->SetOwnMoveLoop(true);
  TTestClient client(150, 100);
  TNativeWindow& w = Create(client, Rect(200, 200, 350, 300));
  Show(w);
  // At its first wait, before its next look at the queue: the release, a move and a press.
  backend_->SetMoveLoopHook([&](int step) {
    if (step != 0) return;
    XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
    XTestFakeMotionEvent(probe_, 0, 260, 240, CurrentTime);
    XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
    XSync(probe_, False);
  });
  int presses = 0;
  client.OnDown = [&] {
    if (presses++ > 0) return;
    w.SetCapture(false);
    w.RunMoveLoop();
  };
  XTestFakeMotionEvent(probe_, 0, 210, 205, CurrentTime);
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  ASSERT_TRUE(DispatchUntil([&] { return presses == 2; })) << "the second press was lost";
  XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
  ASSERT_TRUE(DispatchUntil([&] { return !client.Of("up").empty(); }));
  EXPECT_EQ(w.Bounds(), Rect(200, 200, 350, 300));
  EXPECT_EQ(client.Of("down"), std::vector<TEvent>({{"down", mbLeft, {ssLeft}, 10, 5},
                                                    {"down", mbLeft, {ssLeft}, 60, 40}}));
  EXPECT_EQ(client.Of("up"), std::vector<TEvent>({{"up", mbLeft, {}, 60, 40}}));
}

TEST_F(X11Test, MoveLoopAsksTheWindowManagerWhenItOffersMoving) {
  // The probe plays a window manager that lists _NET_WM_MOVERESIZE.
  Window root = DefaultRootWindow(probe_);
  // Only carries a property, so it is not mapped.
  Window check = XCreateSimpleWindow(probe_, root, 0, 0, 1, 1, 0, 0, 0);
  Atom checkAtom = XInternAtom(probe_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom supportedAtom = XInternAtom(probe_, "_NET_SUPPORTED", False);
  Atom moveResize = XInternAtom(probe_, "_NET_WM_MOVERESIZE", False);
  // By the window manager convention the root names a check window and that window names itself; a
  // client can thus tell a running manager from a property left behind by a dead one.
  XChangeProperty(probe_, check, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&check), 1);
  XChangeProperty(probe_, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&check), 1);
  // SetUp has already opened the backend, so the offer must also be noticed when it appears after
  // opening.
  XChangeProperty(probe_, root, supportedAtom, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&moveResize), 1);
  // Requests to a window manager are sent to the root window under the substructure masks;
  // selecting this one lets the probe receive them.
  XSelectInput(probe_, root, SubstructureNotifyMask);
  XSync(probe_, False);

  TTestClient client(150, 100);
  TNativeWindow& w = Create(client, Rect(200, 200, 350, 300));
  Show(w);
  std::optional<XClientMessageEvent> request;
  backend_->SetMoveLoopHook([&](int) {
    // First the backend's buffered request has to reach the server, then the probe's sync fetches
    // the resulting event into its own queue.
    XSync(backend_->XDisplay(), False);
    XSync(probe_, False);
    XEvent e;
    while (XCheckTypedEvent(probe_, ClientMessage, &e))
      if (e.xclient.message_type == moveResize) request = e.xclient;
    // The button is let go only after the request has been seen, which ends the wait.
    if (request) XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
    XSync(probe_, False);
  });
  bool returned = false;
  client.OnDown = [&] {
    w.RunMoveLoop();
    returned = true;
  };
  XTestFakeMotionEvent(probe_, 0, 230, 240, CurrentTime);
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  // Kept in a variable instead of asserted here: a failure would leave the test before the
  // clean-up, and the properties on the root would make later tests see a window manager that is
  // not there.
  const bool ended = DispatchUntil([&] { return returned; });

  XSelectInput(probe_, root, NoEventMask);
  XDeleteProperty(probe_, root, supportedAtom);
  XDeleteProperty(probe_, root, checkAtom);
  XDestroyWindow(probe_, check);
  XSync(probe_, False);

  ASSERT_TRUE(ended);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->window, Id(w));
  EXPECT_EQ(request->format, 32);
  const std::vector<long> data(request->data.l, request->data.l + 5);
  // The press in root coordinates, then direction 8 (move), button 1, and source 1 (a normal
  // application).
  EXPECT_EQ(data, (std::vector<long>{230, 240, 8, 1, 1}));
  EXPECT_EQ(w.Bounds(), Rect(200, 200, 350, 300));  // nobody moved it
}

TEST(X11Open, MissingDisplayGivesAClearMessage) {
  const char* saved = std::getenv("DISPLAY");
  // Copied because changing the environment can invalidate the pointer getenv returned.
  const std::string restore = saved ? saved : "";
  struct stat st {};
  // A local server on display 4093 would listen on this socket, and the open expected to fail
  // could succeed. Tested before the environment is touched, so a failure here leaves nothing to
  // restore.
  ASSERT_NE(stat("/tmp/.X11-unix/X4093", &st), 0) << "display :4093 exists here";
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, "cannot open X display \"\": set DISPLAY to a running X server"},
      {":4093", "cannot open X display \":4093\": set DISPLAY to a running X server"},
  };
  for (const auto& [display, message] : cases) {
    if (display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
    try {
      CreateX11Backend();
      ADD_FAILURE() << "opened " << (display ? display : "(unset)");
    } catch (const EPlatformError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  // An unset DISPLAY is unset again rather than made empty, since the X11 tests decide by its
  // presence whether to skip.
  if (saved)
    setenv("DISPLAY", restore.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

// Uses no fixture, so the parent holds no connection of its own. The suite's name ends in
// DeathTest, which makes GoogleTest run it ahead of the ordinary suites.
TEST(X11OpenDeathTest, LostConnectionEndsTheProgram) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server: run tests/run-with-xvfb.sh";
  // Starts the test program afresh for the child instead of continuing from a fork of the current
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // XKillClient closes the connection of whichever client created the given window, here the
  // child's own backend. The loop gives the backend time to notice. If it does not, the child
  // exits with 0, which fails the expected code 1; the message is matched against the child's
  // standard error.
  EXPECT_EXIT(
      {
        auto backend = OpenX11Backend({});
        TTestClient client(10, 10);
        auto window = backend->CreateNativeWindow(client, {Rect(0, 0, 10, 10), false, true, ""});
        // Another client has the server close our connection.
        Display* other = XOpenDisplay(nullptr);
        XKillClient(other, backend->XWindowOf(*window));
        XSync(other, False);
        XCloseDisplay(other);
        for (int i = 0; i < 100; ++i) backend->DispatchEvents(100);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "lost connection to the X server");
}

TEST(X11Pixels, LayoutsConvertBothWays) {
  struct TCase {
    const char* Name;
    TXPixelLayout Layout;
    std::vector<std::uint8_t> Bytes;   // of the pixel blue 0x12, green 0x34, red 0x56
    std::array<std::uint8_t, 3> Back;  // blue, green, red read back
  };
  const TCase cases[] = {
      {"bgrx32", {32, false, 0xFF0000, 0xFF00, 0xFF}, {0x12, 0x34, 0x56, 0}, {0x12, 0x34, 0x56}},
      {"bgr24", {24, false, 0xFF0000, 0xFF00, 0xFF}, {0x12, 0x34, 0x56}, {0x12, 0x34, 0x56}},
      {"xrgb32 msb", {32, true, 0xFF0000, 0xFF00, 0xFF}, {0, 0x56, 0x34, 0x12}, {0x12, 0x34, 0x56}},
      {"rgbx32", {32, false, 0xFF, 0xFF00, 0xFF0000}, {0x56, 0x34, 0x12, 0}, {0x12, 0x34, 0x56}},
      // 565: red 0x56 >> 3 = 10, green 0x34 >> 2 = 13, blue 0x12 >> 3 = 2: 0x51A2; read back
      // scaled to 0..255 with rounding.
      {"rgb565", {16, false, 0xF800, 0x07E0, 0x001F}, {0xA2, 0x51}, {16, 53, 82}},
      {"rgb565 msb", {16, true, 0xF800, 0x07E0, 0x001F}, {0x51, 0xA2}, {16, 53, 82}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(XLayoutSupported(c.Layout));
    const int bytes = c.Layout.BitsPerPixel / 8;
    // A 4-byte source of two pixels; the second is converted.
    std::uint8_t src[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0x12, 0x34, 0x56, 0x99};
    std::vector<std::uint8_t> image(std::size_t(bytes * 2), 0xAA);
    PackPixels({src, 2, 1, 8, 4}, 1, 0, 1, 1, c.Layout, {image.data(), bytes * 2}, 1, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + bytes, image.end()), c.Bytes);
    EXPECT_EQ(image[0], 0xAA);  // the pixel beside it is left alone
    std::uint8_t dst[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    UnpackPixels(c.Layout, {image.data(), bytes * 2}, 1, 0, 1, 1, {dst, 1, 1, 4, 4}, 0, 0);
    EXPECT_EQ((std::array<std::uint8_t, 3>{dst[0], dst[1], dst[2]}), c.Back);
    EXPECT_EQ(dst[3], 0);
  }
  EXPECT_TRUE(XLayoutSupported({8, false, 0xE0, 0x1C, 0x03}));
}

// Rows of every short width, from a source of three and of four bytes a pixel into images of
// three and four: each pixel's blue, green and red, then a zero byte in a four-byte image;
// nothing outside the rectangle is written.
TEST(X11Pixels, RowsOfAnyWidthPackPixelByPixel) {
  const TXPixelLayout layouts[] = {{32, false, 0xFF0000, 0xFF00, 0xFF},
                                   {24, false, 0xFF0000, 0xFF00, 0xFF}};
  for (const TXPixelLayout& layout : layouts)
    for (int srcBytes : {3, 4})
      for (int width = 1; width <= 9; ++width) {
        SCOPED_TRACE(::testing::Message() << layout.BitsPerPixel << " bits, source " << srcBytes
                                          << " bytes, width " << width);
        const int bytes = layout.BitsPerPixel / 8;
        // Source: width + 1 pixels a row (the first skipped), rows exactly that long.
        const int srcStride = (width + 1) * srcBytes;
        std::vector<std::uint8_t> src(std::size_t(srcStride * 3));
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(i * 37 + 11);
        const int dstStride = (width + 3) * bytes;
        std::vector<std::uint8_t> image(std::size_t(dstStride * 3), 0xAA);
        PackPixels({src.data(), width + 1, 3, srcStride, srcBytes}, 1, 1, width, 2, layout,
                   {image.data(), dstStride}, 2, 0);
        std::vector<std::uint8_t> want(image.size(), 0xAA);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < width; ++x) {
            const std::uint8_t* s = &src[std::size_t((1 + y) * srcStride + (1 + x) * srcBytes)];
            std::uint8_t* d = &want[std::size_t(y * dstStride + (2 + x) * bytes)];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (bytes == 4) d[3] = 0;
          }
        EXPECT_EQ(image, want);
      }
  EXPECT_FALSE(XLayoutSupported({12, false, 0xF00, 0xF0, 0xF}));        // not whole bytes
  EXPECT_FALSE(XLayoutSupported({16, false, 0xF0F0, 0x0F00, 0x000F}));  // gap in a mask
  EXPECT_FALSE(XLayoutSupported({16, false, 0xFF0000, 0xFF00, 0xFF}));  // masks too wide
  EXPECT_FALSE(XLayoutSupported({32, false, 0, 0xFF00, 0xFF}));         // no red
}

}  // namespace
}  // namespace lyth
