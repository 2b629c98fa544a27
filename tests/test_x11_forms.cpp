// The control framework on a real X server (tests/run-with-xvfb.sh starts one): forms become X
// windows, their pixels are the headless rendering's, XTest input reaches the controls, hints are
// override-redirect pop-ups over the screen's pixels, and the move request drags the window. A
// second connection, the probe, looks at what the server holds and plays the user.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/CustomPanel.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/HintWindow.h"
#include "lyth/platform/framework/WinControl.h"
#include "lyth/platform/framework/Windows.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/platform/x11/X11Backend.h"
#include "lyth/platform/x11/X11Pixels.h"
#include "tests/support/TestControls.h"
#include "tests/support/X11Probe.h"

// Xlib last: its macros must not reach the platform headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace lyth {
namespace {

using TPixels = std::vector<std::uint8_t>;  // blue-green-red triples, row after row

// Fills itself with its colour and counts what the mouse and the painter did to it.
class TSolid : public TGraphicControl {
 public:
  TSolid(TComponent* AOwner, TColor C) : TGraphicControl(AOwner), color(C) {}
  void Paint() override {
    ++paints;
    Canvas()->Brush()->SetColor(color);
    Canvas()->FillRect(ClientRect());
  }
  void Click() override {
    ++clicks;
    TGraphicControl::Click();
  }
  void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
    ++downs;
    TGraphicControl::MouseDown(B, S, X, Y);
  }
  void MouseUp(TMouseButton B, TShiftState S, int X, int Y) override {
    ++ups;
    TGraphicControl::MouseUp(B, S, X, Y);
  }
  TColor color;
  int paints = 0, clicks = 0, downs = 0, ups = 0;
};

// Stripes, a diagonal line and a word: pixels that a wrong offset or stride would show.
class TStripes : public TGraphicControl {
 public:
  explicit TStripes(TComponent* AOwner) : TGraphicControl(AOwner) {
    Font()->SetName("Arial");
    Font()->SetHeight(-13);
    Font()->SetColor(clWhite);
  }
  void Paint() override {
    TCanvas& c = *Canvas();
    for (int y = 0; y < Height(); y += 4) {
      c.Brush()->SetColor(RGB(Byte(y * 7), Byte(255 - y * 3), Byte(60 + y * 2)));
      c.FillRect({0, y, Width(), y + 4});
    }
    c.Pen()->SetColor(clYellow);
    c.MoveTo(0, 0);
    c.LineTo(Width(), Height());
    c.Brush()->SetStyle(bsClear);
    c.TextOut(4, 2, "Lyth");
    c.Brush()->SetStyle(bsSolid);
  }
};

using lyth::testing::TTranslucent;

// Drags its form, as the title bar does: the press releases the capture and sends the move
// request, which returns when the button is released.
class TDragger : public TSolid {
 public:
  using TSolid::TSolid;
  void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
    TSolid::MouseDown(B, S, X, Y);
    if (B != mbLeft) return;
    ReleaseCapture();
    TWinControl* form = Parent();
    while (form->Parent()) form = form->Parent();
    form->Perform(WM_SYSCOMMAND, 0xF012, 0);
    ++movesEnded;
  }
  int movesEnded = 0;
};

// A hint window that shows what lies beneath it, lightened by half, the way the translucent
// balloon does: it captures the screen under its place (GetDC(0)) before it shows itself there.
class TCaptureHint : public THintWindow {
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 28;
  using THintWindow::THintWindow;
  TRect CalcHintRect(int, const std::string&) override { return {0, 0, kWidth, kHeight}; }
  void ActivateHint(const TRect& Rect, const std::string& AHint) override {
    SetCaption(AHint);
    ShowWindow(Handle(), SW_HIDE);
    background.SetSize(Rect.Width(), Rect.Height());
    HDC screen = GetDC(nullptr);
    BitBlt(background.Canvas()->Handle(), 0, 0, Rect.Width(), Rect.Height(), screen, Rect.Left,
           Rect.Top, SRCCOPY);
    lyth::ReleaseDC(nullptr, screen);
    SetWindowPos(Handle(), HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Canvas()->Draw(0, 0, &background);
  }
  void Paint() override {
    TBitmap lit;
    lit.Assign(&background);
    for (int y = 0; y < lit.Height(); ++y) {
      Byte* row = lit.ScanLine(y);
      for (int x = 0; x < lit.Width() * 3; ++x) row[x] = Byte((row[x] + 255) / 2);
    }
    Canvas()->Draw(0, 0, &lit);
  }
  TBitmap background;

 protected:
  void CreateParams(TCreateParams& Params) override {
    THintWindow::CreateParams(Params);
    Params.Style &= ~WS_BORDER;
  }
};

// The test form: borderless at (120, 90), 240 x 180, a bevelled panel inset by 8 and controls on
// both. A control joins its parent after the ones made before it, so later ones pick up earlier
// ones.
struct TTestForm {
  TForm* Form = nullptr;
  TCustomPanel* Panel = nullptr;
  TSolid* Button = nullptr;
  TDragger* Dragger = nullptr;
  TTranslucent* Glass = nullptr;
};

template <typename T, typename... A>
T* Add(TWinControl* Parent, TRect Box, A... Args) {
  T* c = new T(Parent, Args...);
  c->SetBounds(Box.Left, Box.Top, Box.Width(), Box.Height());
  c->SetParent(Parent);
  return c;
}

TTestForm BuildForm() {
  TTestForm t;
  t.Form = new TForm(Application);
  t.Form->SetBorderStyle(bsNone);
  t.Form->SetCaption("Lyth forms");
  t.Form->SetBounds(120, 90, 240, 180);
  t.Form->SetColor(RGB(40, 90, 160));
  t.Panel = Add<TCustomPanel>(t.Form, Rect(8, 8, 232, 172));
  t.Panel->SetColor(RGB(200, 180, 120));
  t.Panel->SetBevelWidth(2);
  Add<TStripes>(t.Panel, Rect(10, 10, 100, 70));
  t.Button = Add<TSolid>(t.Panel, Rect(110, 10, 160, 40), clRed);
  t.Button->SetHint("Press me");
  t.Button->SetShowHint(true);
  t.Glass = Add<TTranslucent>(t.Panel, Rect(40, 40, 200, 100), clBlue);
  t.Dragger = Add<TDragger>(t.Panel, Rect(10, 120, 210, 150), RGB(0, 140, 60));
  Add<TTranslucent>(t.Form, Rect(4, 172, 104, 178), clWhite);  // below the panel, on the form
  t.Form->Show();
  return t;
}

TPixels Copy(const TPixelView& v) {
  TPixels out;
  for (int y = 0; y < v.Height; ++y) out.insert(out.end(), v.Row(y), v.Row(y) + v.Width * 3);
  return out;
}

// "" when two pixel buffers are equal, else where they first differ.
std::string Diff(const TPixels& got, const TPixels& want, int width) {
  if (got.size() != want.size())
    return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return "pixel (" + std::to_string(i / 3 % width) + ", " + std::to_string(i / 3 / width) +
             ") byte " + std::to_string(i % 3) + " is " + std::to_string(got[i]) + " instead of " +
             std::to_string(want[i]);
  return "";
}

// The part `area` of a buffer `width` pixels wide.
TPixels Crop(const TPixels& pixels, int width, const TRect& area) {
  TPixels out;
  for (int y = area.Top; y < area.Bottom; ++y)
    out.insert(out.end(), pixels.begin() + (y * width + area.Left) * 3,
               pixels.begin() + (y * width + area.Right) * 3);
  return out;
}

class X11FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server: run tests/run-with-xvfb.sh";
    Application->Reset();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
    UseX11();
    probe_ = XOpenDisplay(nullptr);
    ASSERT_NE(probe_, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(probe_, &event, &error, &major, &minor));
    // Every test starts with the pointer in a corner, away from the forms, and no button down.
    XTestFakeMotionEvent(probe_, 0, 1, 1, CurrentTime);
    XSync(probe_, False);
  }
  void TearDown() override {
    Application->Reset();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
    x11_ = nullptr;
    SetBackend(nullptr);
    if (probe_) XCloseDisplay(probe_);
  }

  // Backends change only while no window is open.
  void UseX11() {
    Application->Reset();
    auto backend = OpenX11Backend({.DisplayName = "", .UseShm = true, .OwnMoveLoop = true});
    x11_ = backend.get();
    SetBackend(std::move(backend));
  }
  THeadlessBackend& UseHeadless() {
    Application->Reset();
    x11_ = nullptr;
    auto backend = std::make_unique<THeadlessBackend>();
    THeadlessBackend& headless = *backend;
    SetBackend(std::move(backend));
    return headless;
  }

  Window Id(TWinControl* w) { return Window(x11_->XWindowOf(*w->NativeWindow())); }

  // Everything the probe did has reached the server, and the application has handled every
  // event that caused and painted what it queued.
  void Settle() {
    for (int round = 0; round < 3; ++round) {
      XSync(probe_, False);
      XSync(x11_->XDisplay(), False);
      Application->ProcessMessages();
    }
    XSync(x11_->XDisplay(), False);
  }
  // Runs the application's loop on the real clock until `done` holds, for at most two seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    XSync(probe_, False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < end) {
      Application->ProcessMessages();
      if (!done()) x11_->DispatchEvents(5);
    }
    return done();
  }

  // The server's pixels of `area` of window `w`.
  TPixels ServerPixels(Window w, const TRect& area) {
    return lyth::testing::ServerPixels(probe_, w, area);
  }
  TPixels ServerPixels(TWinControl* w) {
    return ServerPixels(Id(w), {0, 0, w->ClientWidth(), w->ClientHeight()});
  }
  // The window's place and size on the server (its client area in screen pixels).
  TRect ServerBounds(Window w) {
    int x = 0, y = 0;
    Window child = 0, root = 0;
    XTranslateCoordinates(probe_, w, DefaultRootWindow(probe_), 0, 0, &x, &y, &child);
    int gx = 0, gy = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(probe_, w, &root, &gx, &gy, &width, &height, &border, &depth);
    return {x, y, x + int(width), y + int(height)};
  }
  std::vector<long> LongProperty(Window w, const char* name) {
    return lyth::testing::LongProperty(probe_, w, name);
  }
  // The decorations word of _MOTIF_WM_HINTS (-1 when the property is missing).
  long MotifDecorations(Window w) {
    const std::vector<long> hints = LongProperty(w, "_MOTIF_WM_HINTS");
    return hints.size() >= 3 && (hints[0] & 2) ? hints[2] : -1;
  }
  void MovePointer(TPoint p) {
    XTestFakeMotionEvent(probe_, 0, p.X, p.Y, CurrentTime);
    XSync(probe_, False);
  }
  // The screen point of (X, Y) in a control.
  static TPoint At(TControl* c, int X, int Y) { return c->ClientToScreen({X, Y}); }

  TX11Backend* x11_ = nullptr;
  Display* probe_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Windows and pixels

TEST_F(X11FormsTest, BorderlessFormStandsAtItsPlaceAndShowsTheHeadlessPixels) {
  // The same form, painted on the virtual screen first.
  THeadlessBackend& headless = UseHeadless();
  TTestForm reference = BuildForm();
  Application->RunUntilIdle();
  const TPixels want = Copy(headless.PresentedPixels(reference.Form->NativeWindow()));
  ASSERT_EQ(want.size(), std::size_t(240 * 180 * 3));

  UseX11();
  TTestForm t = BuildForm();
  Settle();
  const Window id = Id(t.Form);
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(probe_, id, &a));
  EXPECT_EQ(a.map_state, IsViewable);
  EXPECT_FALSE(a.override_redirect);  // a managed window, only without a frame
  EXPECT_EQ(a.border_width, 0);
  EXPECT_EQ(ServerBounds(id), Rect(120, 90, 360, 270));
  EXPECT_EQ(MotifDecorations(id), 0);
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(probe_, id, &name));
  EXPECT_STREQ(name, "Lyth forms");
  XFree(name);

  EXPECT_EQ(Diff(ServerPixels(t.Form), want, 240), "");
  // The screen context sees the same: the window where it stands.
  TBitmap screen;
  screen.SetSize(240, 180);
  HDC dc = GetDC(nullptr);
  BitBlt(screen.Canvas()->Handle(), 0, 0, 240, 180, dc, 120, 90, SRCCOPY);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(Diff(Copy(screen.Pixels()), want, 240), "");

  // Covered and uncovered by another program's window: the exposed part comes back from the
  // surface, and nothing paints again.
  const int paints = t.Button->paints;
  Window cover =
      XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 200, 100, 150, 80, 0, 0, 0x00FF00FF);
  XSetWindowAttributes o{};
  o.override_redirect = True;
  XChangeWindowAttributes(probe_, cover, CWOverrideRedirect, &o);
  XMapRaised(probe_, cover);
  XSync(probe_, False);
  EXPECT_NE(Diff(ServerPixels(t.Form), want, 240), "");
  XDestroyWindow(probe_, cover);
  Settle();
  EXPECT_EQ(Diff(ServerPixels(t.Form), want, 240), "");
  EXPECT_EQ(t.Button->paints, paints);
}

TEST_F(X11FormsTest, ClearingTheCaptionStyleTakesTheDecorationsAway) {
  auto* form = new TForm(Application);
  form->SetBorderStyle(bsSingle);
  form->SetBounds(200, 150, 208, 130);
  form->SetColor(clLime);
  form->Show();
  Settle();
  const Window id = Id(form);
  EXPECT_EQ(MotifDecorations(id), 1);
  EXPECT_EQ(ServerBounds(id), Rect(204, 176, 404, 276));  // the client area inside the frame

  const LONG style = GetWindowLongA(form->Handle(), GWL_STYLE);
  ASSERT_EQ(DWORD(style) & WS_CAPTION, WS_CAPTION);
  SetWindowLongA(form->Handle(), GWL_STYLE, LONG(DWORD(style) & ~WS_CAPTION));
  Settle();
  EXPECT_EQ(MotifDecorations(id), 0);
  // The outer rectangle stays; the client area is all of it now, painted to the edges.
  EXPECT_EQ(ServerBounds(id), Rect(200, 150, 408, 280));
  EXPECT_EQ(form->ClientWidth(), 208);
  EXPECT_EQ(form->ClientHeight(), 130);
  const TPixels pixels = ServerPixels(form);
  ASSERT_EQ(pixels.size(), std::size_t(208 * 130 * 3));
  for (std::size_t i : {std::size_t(0), pixels.size() - 3})
    EXPECT_EQ(RGB(pixels[i + 2], pixels[i + 1], pixels[i]), clLime) << "pixel " << i / 3;

  // And back.
  SetWindowLongA(form->Handle(), GWL_STYLE, style);
  Settle();
  EXPECT_EQ(MotifDecorations(id), 1);
  EXPECT_EQ(ServerBounds(id), Rect(204, 176, 404, 276));
}

// ---------------------------------------------------------------------------------------------
// Input

TEST_F(X11FormsTest, PressAndReleaseClickTheControlOnce) {
  TTestForm t = BuildForm();
  int onClick = 0;
  t.Button->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, t.Button);
    ++onClick;
  };
  Settle();
  const TPoint p = At(t.Button, 20, 15);
  MovePointer(p);
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return t.Button->ups == 1; }));
  Settle();
  EXPECT_EQ(onClick, 1);
  EXPECT_EQ(t.Button->clicks, 1);
  EXPECT_EQ(t.Button->downs, 1);
  EXPECT_EQ(t.Dragger->downs, 0);
  EXPECT_EQ(Application->CaptureControl(), nullptr);
  EXPECT_EQ(Application->MouseControl(), t.Button);
  EXPECT_EQ(Mouse->CursorPos(), p);

  // A press on the button released elsewhere is no click; the capture brings the release.
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  MovePointer(At(t.Dragger, 30, 10));
  XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return t.Button->ups == 2; }));
  Settle();
  EXPECT_EQ(onClick, 1);
  EXPECT_EQ(t.Dragger->downs + t.Dragger->ups, 0);
}

TEST_F(X11FormsTest, DragMovesTheWindowByTheDragDistance) {
  TTestForm t = BuildForm();
  Settle();
  const Window id = Id(t.Form);
  const TPoint start = At(t.Dragger, 50, 12);
  // The loop gets its input at known points: the drag at its first wait, the release at its
  // second.
  int steps = 0;
  x11_->SetMoveLoopHook([&](int step) {
    steps = step + 1;
    if (step == 0) XTestFakeMotionEvent(probe_, 0, start.X + 37, start.Y + 23, CurrentTime);
    if (step == 1) XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
    XSync(probe_, False);
  });
  MovePointer(start);
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return t.Dragger->movesEnded == 1; }));
  x11_->SetMoveLoopHook(nullptr);
  Settle();
  EXPECT_GE(steps, 2);
  EXPECT_EQ(t.Form->BoundsRect(), Rect(157, 113, 397, 293));
  EXPECT_EQ(ServerBounds(id), Rect(157, 113, 397, 293));
  // The release ended the loop: no click, no release for the control, no capture left.
  EXPECT_EQ(t.Dragger->downs, 1);
  EXPECT_EQ(t.Dragger->ups, 0);
  EXPECT_EQ(t.Dragger->clicks, 0);
  EXPECT_EQ(Application->CaptureControl(), nullptr);

  // The moved window still takes clicks where it now stands.
  MovePointer(At(t.Button, 5, 5));
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return t.Button->clicks == 1; }));
}

// The pointer goes on moving before the program has taken the press: the move counts from the
// press, so the window still moves by the whole drag.
TEST_F(X11FormsTest, DragCountsFromThePressNotFromWhereThePointerIsWhenTheLoopStarts) {
  TTestForm t = BuildForm();
  Settle();
  const TPoint start = At(t.Dragger, 50, 12);
  x11_->SetMoveLoopHook([&](int step) {
    if (step == 0) XTestFakeMotionEvent(probe_, 0, start.X + 37, start.Y + 23, CurrentTime);
    if (step == 1) XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
    XSync(probe_, False);
  });
  MovePointer(start);
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  MovePointer({start.X + 20, start.Y + 10});  // before the application runs
  ASSERT_TRUE(PumpUntil([&] { return t.Dragger->movesEnded == 1; }));
  x11_->SetMoveLoopHook(nullptr);
  Settle();
  EXPECT_EQ(t.Form->BoundsRect(), Rect(157, 113, 397, 293));
  EXPECT_EQ(ServerBounds(Id(t.Form)), Rect(157, 113, 397, 293));
}

TEST_F(X11FormsTest, RunEndsWhenTheWindowManagerClosesTheMainForm) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetBorderStyle(bsNone);
  form->SetBounds(300, 200, 120, 90);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = Id(form);
  e.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(probe_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(probe_, Id(form), False, NoEventMask, &e);
  XSync(probe_, False);
  Application->Run();  // shows the form, then gets the request
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(form->Visible());
}

// A program may leave its forms and the backend to the exit, where they go in an order it does
// not choose: windows whose backend has gone leave the closed connection alone.
TEST_F(X11FormsTest, WindowsMayOutliveTheirBackend) {
  Application->Initialize();
  Application->SetHintPause(0);
  TTestForm t = BuildForm();
  Settle();
  MovePointer(At(t.Button, 10, 10));
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);  // the form holds the pointer
  ASSERT_TRUE(PumpUntil([&] { return t.Button->downs == 1; }));
  XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
  XSync(probe_, False);
  x11_ = nullptr;
  SetBackend(nullptr);
  Application->Reset();  // frees the forms and the hint window
  EXPECT_EQ(Screen->FormCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Hints

TEST_F(X11FormsTest, HintWindowIsAnOverrideRedirectPopupShowingThePixelsBeneath) {
  HintWindowClass = &CreateHintWindowOf<TCaptureHint>;
  Application->Initialize();
  constexpr int kPause = 300;
  Application->SetHintPause(kPause);
  Application->SetHintHidePause(60000);
  TTestForm t = BuildForm();
  Settle();
  auto* hint = dynamic_cast<TCaptureHint*>(Application->HintWindow());
  ASSERT_NE(hint, nullptr);
  const TPixels form = ServerPixels(t.Form);
  Window focus = 0, focusAfter = 0;
  int revert = 0;
  XGetInputFocus(probe_, &focus, &revert);

  const TPoint p = At(t.Button, 20, 15);
  const std::uint64_t moved = x11_->NowMs();
  MovePointer(p);
  Settle();
  EXPECT_EQ(Application->MouseControl(), t.Button);
  if (x11_->NowMs() - moved < kPause) {
    EXPECT_FALSE(Application->HintShowing()) << "shown before the pause";
  }
  ASSERT_TRUE(PumpUntil([&] { return Application->HintShowing(); }));
  EXPECT_GE(x11_->NowMs() - moved, std::uint64_t(kPause));
  Settle();

  // Just below the cursor, unmanaged, on top, without the focus.
  ASSERT_TRUE(hint->Showing());
  EXPECT_EQ(hint->Caption(), "Press me");
  const TRect place =
      Rect(p.X, p.Y + 20, p.X + TCaptureHint::kWidth, p.Y + 20 + TCaptureHint::kHeight);
  EXPECT_EQ(hint->BoundsRect(), place);
  const Window id = Id(hint);
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(probe_, id, &a));
  EXPECT_TRUE(a.override_redirect);
  EXPECT_EQ(a.map_state, IsViewable);
  EXPECT_EQ(ServerBounds(id), place);
  XGetInputFocus(probe_, &focusAfter, &revert);
  EXPECT_EQ(focusAfter, focus);

  // It captured the form's pixels beneath it and shows them lightened by half.
  const TRect inForm = place.Offset(-t.Form->Left(), -t.Form->Top());
  const TPixels beneath = Crop(form, 240, inForm);
  EXPECT_EQ(Diff(Copy(hint->background.Pixels()), beneath, place.Width()), "");
  TPixels lit = beneath;
  for (auto& b : lit) b = std::uint8_t((b + 255) / 2);
  EXPECT_EQ(Diff(ServerPixels(id, {0, 0, place.Width(), place.Height()}), lit, place.Width()), "");
  EXPECT_EQ(Diff(ServerPixels(DefaultRootWindow(probe_), place), lit, place.Width()), "");

  // Leaving the control hides it; the form's pixels are whole again.
  MovePointer(At(t.Dragger, 100, 10));
  Settle();
  EXPECT_FALSE(Application->HintShowing());
  ASSERT_TRUE(XGetWindowAttributes(probe_, id, &a));
  EXPECT_NE(a.map_state, IsViewable);
  EXPECT_EQ(Diff(ServerPixels(t.Form), form, 240), "");
}

}  // namespace
}  // namespace lyth
