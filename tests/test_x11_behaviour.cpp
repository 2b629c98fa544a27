// The platform behaviour on a real X server: the cursor shape over a control, a context menu as
// an override-redirect window that takes the click, keys from the keyboard, and the screen's
// resolution from Xft.dpi. Run under tests/run-with-xvfb.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/Menus.h"
#include "lyth/platform/framework/WinControl.h"
#include "lyth/platform/x11/X11Backend.h"
#include "lyth/platform/x11/X11Settings.h"

// Xlib last: its macros clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace lyth {
namespace {

// Fills its whole area with red. The rectangle starts at (0, 0) because the canvas works in the
// control's own coordinates, wherever the control stands in the form.
class TSpot : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void Paint() override {
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect({0, 0, Width(), Height()});
  }
};

// The cursor the server shows now: its size, hot spot and pixels.
struct TCursorImage {
  // CurrentCursor() returns these zeros when the server gives no image. Two failed reads would
  // compare equal, so a test must also check that the width is above 0.
  int Width = 0, Height = 0, HotX = 0, HotY = 0;
  std::vector<unsigned long> Pixels;
  // The hot spot takes part in the comparison, so the same picture with another hot spot counts as
  // a different cursor.
  bool operator==(const TCursorImage&) const = default;
};

// Each test works over two connections: the backend's own, reached through x11_, and probe_, which
// fakes the user's input and reads back what the server holds. Requests on one connection are not
// ordered against those on the other, which is why the helpers sync before they look at a result.
class X11BehaviourTest : public ::testing::Test {
 protected:
  // Skipping or a failed assertion leaves SetUp early, but TearDown still runs, so probe_ may be
  // null there.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server: run tests/run-with-xvfb.sh";
    probe_ = XOpenDisplay(nullptr);
    ASSERT_NE(probe_, nullptr);
    int event = 0, error = 0, major = 2, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(probe_, &event, &error, &major, &minor));
    ASSERT_TRUE(XFixesQueryExtension(probe_, &event, &error));
    // The XTest query has written its own version into both variables, so the version to ask
    // XFixes for is set again.
    major = 2;
    minor = 0;
    XFixesQueryVersion(probe_, &major, &minor);
    // (1, 1) lies outside the form that MakeForm() puts at (100, 100), so a test starts with the
    // pointer over none of its controls, wherever the previous test left it.
    XTestFakeMotionEvent(probe_, 0, 1, 1, CurrentTime);
    XSync(probe_, False);
    UseX11();
  }
  // Application->Reset() comes first, while there is still a backend. x11_ does not own the
  // backend and is cleared before SetBackend(nullptr) takes it away.
  void TearDown() override {
    Application->Reset();
    x11_ = nullptr;
    SetBackend(nullptr);
    if (probe_) XCloseDisplay(probe_);
  }
  // Replaces the backend with a newly opened one. Tests call it again after changing a property on
  // the server, so that the new backend meets the changed state. Forms must be made after the
  // call, because it resets the application.
  void UseX11() {
    Application->Reset();
    SetBackend(nullptr);
    auto backend = OpenX11Backend({.DisplayName = "", .UseShm = true, .OwnMoveLoop = true});
    // The raw pointer has to be taken before the move below, which leaves `backend` empty.
    x11_ = backend.get();
    SetBackend(std::move(backend));
  }
  // Runs the application's loop until `done` holds, for about two seconds at most. The condition
  // is tested again after ProcessMessages(), so no wait for events follows once it holds, and a
  // last time on return, so success just at the deadline still counts.
  bool PumpUntil(const std::function<bool()>& done) {
    XSync(probe_, False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < end) {
      Application->ProcessMessages();
      if (!done()) x11_->DispatchEvents(5);
    }
    return done();
  }
  // Lets faked input take full effect. The first sync makes the server process the probe's
  // requests, the second brings the resulting events to the backend's connection, and then the
  // application handles them. Handling may send requests that cause further events, hence several
  // rounds. Use PumpUntil() for anything that depends on time.
  void Settle() {
    for (int round = 0; round < 3; ++round) {
      XSync(probe_, False);
      XSync(x11_->XDisplay(), False);
      Application->ProcessMessages();
      x11_->DispatchEvents(5);
    }
  }
  void MovePointer(TPoint P) {
    XTestFakeMotionEvent(probe_, 0, P.X, P.Y, CurrentTime);
    Settle();
  }
  // B is the X button number: 1 is the left button, 3 the right one.
  void Button(unsigned B, bool Down) {
    XTestFakeButtonEvent(probe_, B, Down ? True : False, CurrentTime);
    Settle();
  }
  TCursorImage CurrentCursor() {
    TCursorImage out;
    XFixesCursorImage* image = XFixesGetCursorImage(probe_);
    if (!image) return out;
    out.Width = image->width;
    out.Height = image->height;
    out.HotX = image->xhot;
    out.HotY = image->yhot;
    // XFixes delivers one unsigned long for each pixel, whatever the width of that type. The
    // pixels are copied because the image is freed next.
    out.Pixels.assign(image->pixels, image->pixels + std::size_t(image->width) * image->height);
    XFree(image);
    return out;
  }
  // A borderless form at (100, 100), client 300 x 200.
  TForm* MakeForm() {
    auto* form = new TForm(Application);
    // Without a frame the client area begins at the form's corner, so the client point (40, 30) is
    // the screen point (140, 130). The tests write their pointer targets as such sums.
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 300, 200);
    form->SetColor(clWhite);
    form->Show();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a pointer.
    EXPECT_TRUE(PumpUntil([&] { return form->Showing(); }));
    Settle();
    return form;
  }
  template <typename T>
  T* Add(TWinControl* Parent, int X, int Y, int W, int H) {
    T* c = new T(Parent);
    // The bounds are set before the parent, so the control joins the form at its final place.
    c->SetBounds(X, Y, W, H);
    c->SetParent(Parent);
    return c;
  }

  Display* probe_ = nullptr;
  TX11Backend* x11_ = nullptr;
};

TEST_F(X11BehaviourTest, TheXCursorShapeChangesOverAControlWithTheHandPoint) {
  // What the server shows for the standard hand cursor, over a window of the probe's own.
  Window own = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 600, 500, 40, 40, 0, 0, 0);
  XSetWindowAttributes a{};
  // Override-redirect keeps a window manager from moving or framing the window. It has to be set
  // before the window is mapped.
  a.override_redirect = True;
  XChangeWindowAttributes(probe_, own, CWOverrideRedirect, &a);
  Cursor hand2 = XCreateFontCursor(probe_, XC_hand2);
  XDefineCursor(probe_, own, hand2);
  XMapRaised(probe_, own);
  XSync(probe_, False);
  // The middle of the 40 x 40 window at (600, 500).
  MovePointer({620, 520});
  const TCursorImage hand = CurrentCursor();
  XDestroyWindow(probe_, own);
  XFreeCursor(probe_, hand2);
  XSync(probe_, False);

  TForm* form = MakeForm();
  auto* spot = Add<TSpot>(form, 10, 10, 60, 40);
  spot->SetCursor(crHandPoint);
  auto* plain = Add<TSpot>(form, 100, 10, 60, 40);
  (void)plain;
  MovePointer({100 + 130, 100 + 30});
  const TCursorImage overPlain = CurrentCursor();
  MovePointer({100 + 40, 100 + 30});
  // This shows only what the application has chosen. The Settle() after it lets the request reach
  // the server before the probe reads the image.
  ASSERT_TRUE(PumpUntil([&] { return Application->CurrentCursor() == crHandPoint; }));
  Settle();
  const TCursorImage overSpot = CurrentCursor();
  // Guards the comparison below against two empty images.
  EXPECT_GT(hand.Width, 0);
  EXPECT_EQ(overSpot, hand);
  EXPECT_NE(overPlain, hand);
  // Back over the plain control: the form's default again.
  MovePointer({100 + 130, 100 + 30});
  ASSERT_TRUE(PumpUntil([&] { return Application->CurrentCursor() == crDefault; }));
  Settle();
  EXPECT_EQ(CurrentCursor(), overPlain);
}

TEST_F(X11BehaviourTest, AContextMenuIsAnOverrideRedirectWindowThatTakesTheClick) {
  TForm* form = MakeForm();
  auto* spot = Add<TSpot>(form, 10, 10, 120, 80);
  auto* menu = new TPopupMenu(form);
  std::vector<std::string> ran;
  for (const char* caption : {"&First", "&Second"}) {
    auto* item = new TMenuItem(form);
    item->SetCaption(caption);
    // The caption pointer is copied and points to a string literal, so it stays valid after the
    // loop. `ran` is held by reference.
    item->OnClick = [&ran, caption](TObject*) { ran.push_back(caption); };
    menu->Add(item);
  }
  spot->SetPopupMenu(menu);

  // The second round opens the same menu again after a choice has closed it, so the window is
  // looked up afresh each time.
  for (int round = 0; round < 2; ++round) {
    MovePointer({100 + 40, 100 + 30});
    Button(3, true);
    ASSERT_TRUE(PumpUntil([&] { return menu->Showing(); })) << round;
    // The release that ends the opening click must neither choose an item nor close the menu.
    Button(3, false);
    Settle();
    ASSERT_TRUE(menu->Showing()) << round;
    const Window id = Window(x11_->XWindowOf(*menu->Window()->NativeWindow()));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(probe_, id, &attributes));
    EXPECT_EQ(attributes.override_redirect, True);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(probe_, id, XInternAtom(probe_, "_NET_WM_WINDOW_TYPE", False), 0, 1, False,
                       XA_ATOM, &type, &format, &items, &after, &data);
    // Stops the test here if the property is missing, since the next line reads through `data`.
    ASSERT_EQ(items, 1u);
    // Xlib hands out 32-bit property items as an array of long, which has the size of Atom, so the
    // cast also holds where long has 64 bits.
    EXPECT_EQ(*reinterpret_cast<Atom*>(data),
              XInternAtom(probe_, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False));
    XFree(data);
    EXPECT_EQ(attributes.map_state, IsViewable);
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(probe_, id, DefaultRootWindow(probe_), 0, 0, &x, &y, &child);
    // The menu's top left corner stands at the pointer: 100 + 40 and 100 + 30.
    EXPECT_EQ(x, 140);
    EXPECT_EQ(y, 130);
    if (round == 0) {
      // The second item, clicked.
      const TRect r = menu->Window()->ItemRect(menu->Items(1));
      // ItemRect() is taken relative to the menu's window, so the window's screen position is
      // added.
      MovePointer({x + r.Left + 10, y + r.Top + r.Height() / 2});
      Button(1, true);
      Button(1, false);
      ASSERT_TRUE(PumpUntil([&] { return !menu->Showing(); }));
      EXPECT_EQ(ran, (std::vector<std::string>{"&Second"}));
    } else {
      // A click on the desktop, outside every window of the program, closes it.
      MovePointer({700, 600});
      Button(1, true);
      Button(1, false);
      ASSERT_TRUE(PumpUntil([&] { return !menu->Showing(); }));
      // Still the one entry from the first round: closing the menu this way runs no item.
      EXPECT_EQ(ran.size(), 1u);
    }
  }
}

TEST_F(X11BehaviourTest, KeysFromTheKeyboardReachTheFocusedControl) {
  TForm* form = MakeForm();
  auto* a = Add<TCustomControl>(form, 10, 10, 50, 30);
  auto* b = Add<TCustomControl>(form, 10, 60, 50, 30);
  std::vector<std::string> log;
  for (TWinControl* w : {a, b})
    w->OnKeyDown = [&log, w, a](TObject*, Word& Key, TShiftState) {
      log.push_back(std::string(w == a ? "a " : "b ") + std::to_string(Key));
    };
  b->OnKeyPress = [&log](TObject*, char& Key) { log.push_back(std::string("b press ") + Key); };
  // Without a window manager the keyboard follows the pointer.
  MovePointer({100 + 150, 100 + 150});
  // With PointerRoot, keys go to the window under the pointer, here the form at (250, 250).
  XSetInputFocus(probe_, PointerRoot, RevertToPointerRoot, CurrentTime);
  a->SetFocus();
  auto key = [&](KeySym sym) {
    const KeyCode code = XKeysymToKeycode(probe_, sym);
    XTestFakeKeyEvent(probe_, code, True, CurrentTime);
    XTestFakeKeyEvent(probe_, code, False, CurrentTime);
    Settle();
  };
  key(XK_Tab);
  key(XK_x);
  ASSERT_TRUE(PumpUntil([&] { return log.size() >= 2; }));
  // The Tab appears in neither handler's log; it moves the focus from a to b. The x arrives as key
  // code 88, the code of capital X, and then as the character typed, a small x.
  EXPECT_EQ(log, (std::vector<std::string>{"b 88", "b press x"}));
  EXPECT_TRUE(b->Focused());
}

TEST_F(X11BehaviourTest, TheScreensResolutionIsXftDpiElse96) {
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  const Window root = DefaultRootWindow(probe_);
  const Atom resources = XInternAtom(probe_, "RESOURCE_MANAGER", False);
  const char text[] = "Xft.antialias:\t1\nXft.dpi:\t144\n";
  // The length leaves out the terminating zero, which is no part of the property.
  XChangeProperty(probe_, root, resources, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
  XSync(probe_, False);
  UseX11();
  EXPECT_EQ(Screen->PixelsPerInch(), 144);
  // The property belongs to the server and outlives the backend, so leaving it would give later
  // tests 144 as well.
  XDeleteProperty(probe_, root, resources);
  XSync(probe_, False);
  UseX11();
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
}

// The bytes of an _XSETTINGS_SETTINGS property (least significant byte first) with integer
// settings.
std::vector<std::uint8_t> XSettings(const std::vector<std::pair<std::string, int>>& Settings) {
  // The first byte names the byte order, 0 for least significant first; three unused bytes follow.
  std::vector<std::uint8_t> out = {0, 0, 0, 0};
  auto u32 = [&out](std::uint32_t v) {
    // 300 is 0x12C and becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  u32(7);  // serial
  u32(std::uint32_t(Settings.size()));
  for (const auto& [name, value] : Settings) {
    out.push_back(0);  // integer
    out.push_back(0);
    out.push_back(std::uint8_t(name.size()));
    out.push_back(std::uint8_t(name.size() >> 8));
    // The name is padded to a multiple of four, while its length field keeps the true length.
    // Everything before it already fills whole groups of four, so the total size can serve as the
    // measure: "Net/DoubleClickTime" has 19 bytes and gets one zero.
    out.insert(out.end(), name.begin(), name.end());
    while (out.size() % 4) out.push_back(0);
    u32(1);  // last change
    u32(std::uint32_t(value));
  }
  return out;
}

TEST(XSettingsTest, IntegerSettingsAreFoundAndMalformedDataIsNone) {
  const std::vector<std::uint8_t> data =
      XSettings({{"Net/DoubleClickTime", 300}, {"Net/DoubleClickDistance", 10}});
  int v = 0;
  // The second setting is asked for first, so the reader has to step over the other one to reach
  // it.
  EXPECT_TRUE(x11::FindXSetting(data, "Net/DoubleClickDistance", v));
  EXPECT_EQ(v, 10);
  EXPECT_TRUE(x11::FindXSetting(data, "Net/DoubleClickTime", v));
  EXPECT_EQ(v, 300);
  EXPECT_FALSE(x11::FindXSetting(data, "Net/CursorBlink", v));
  // The cuts leave nothing, end inside the serial, end just after the first setting's type byte,
  // and drop the last byte of the wanted value (79 of 80 bytes).
  for (std::size_t cut : {std::size_t(0), std::size_t(5), std::size_t(13), data.size() - 1})
    EXPECT_FALSE(x11::FindXSetting({data.begin(), data.begin() + std::ptrdiff_t(cut)},
                                   "Net/DoubleClickDistance", v))
        << cut;
}

// A settings manager's property as desktops fill it: either byte order, string and colour
// settings before the one asked for, names of every length modulo 4, a negative integer. A type
// that is none of the three ends the reading (nothing after it can be found).
TEST(XSettingsTest, EveryKindOfSettingIsSteppedOverInEitherByteOrder) {
  struct TSetting {
    int type;  // 0 integer, 1 string, 2 colour
    std::string name;
    std::int32_t value = 0;
    std::string text;
  };
  // The first four names have 12, 10, 13 and 7 bytes, which leave 0, 2, 1 and 3 modulo 4.
  const std::vector<TSetting> settings = {
      {1, "Gtk/FontName", 0, "Cantarell 11"}, {2, "Gtk/Colour", 0, ""},
      {1, "Net/ThemeName", 0, "Adwaita"},     {0, "Xft/DPI", 98304, ""},
      {1, "Net/IconThemeName", 0, "Hi"},      {0, "Gdk/WindowScalingFactor", -2, ""},
      {0, "Net/DoubleClickTime", 250, ""},    {9, "Net/Unknown", 0, ""},
      {0, "Net/DoubleClickDistance", 8, ""},
  };
  for (const bool msb : {false, true}) {
    SCOPED_TRACE(msb ? "most significant byte first" : "least significant byte first");
    std::vector<std::uint8_t> out = {std::uint8_t(msb ? 1 : 0), 0, 0, 0};
    auto u16 = [&](std::uint32_t v) {
      for (int i = 0; i < 2; ++i) out.push_back(std::uint8_t(v >> (8 * (msb ? 1 - i : i))));
    };
    auto u32 = [&](std::uint32_t v) {
      // 98304 is 0x00018000: 00 01 80 00 with the most significant byte first, 00 80 01 00 the
      // other way.
      for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * (msb ? 3 - i : i))));
    };
    auto padded = [&](const std::string& bytes) {
      out.insert(out.end(), bytes.begin(), bytes.end());
      while (out.size() % 4) out.push_back(0);
    };
    u32(7);
    u32(std::uint32_t(settings.size()));
    for (const TSetting& t : settings) {
      out.push_back(std::uint8_t(t.type));
      out.push_back(0);
      u16(std::uint32_t(t.name.size()));
      padded(t.name);
      u32(3);  // last change
      // Type 9 matches none of these branches, so its entry ends after the last-change serial.
      if (t.type == 0) u32(std::uint32_t(t.value));
      if (t.type == 1) {
        u32(std::uint32_t(t.text.size()));
        padded(t.text);
      }
      if (t.type == 2) {
        // Four 16-bit channels make 8 bytes, so a colour needs no padding.
        for (int c = 0; c < 4; ++c) u16(0x1234);
      }
    }
    int v = 0;
    EXPECT_TRUE(x11::FindXSetting(out, "Xft/DPI", v));
    EXPECT_EQ(v, 98304);
    EXPECT_TRUE(x11::FindXSetting(out, "Gdk/WindowScalingFactor", v));
    // The value was written as 0xFFFFFFFE and has to come back with its sign.
    EXPECT_EQ(v, -2);
    EXPECT_TRUE(x11::FindXSetting(out, "Net/DoubleClickTime", v));
    EXPECT_EQ(v, 250);
    EXPECT_FALSE(x11::FindXSetting(out, "Net/DoubleClickDistance", v));  // after the unknown type
    EXPECT_FALSE(x11::FindXSetting(out, "Gtk/FontName", v));             // not an integer
  }
}

TEST_F(X11BehaviourTest, TheDoubleClickTimeAndDistanceAreTheXSettingsManagers) {
  // The values used while no settings manager is running.
  EXPECT_EQ(x11_->DoubleClickTime(), 500);
  EXPECT_EQ(x11_->DoubleClickDistance(), 4);
  // The probe plays the desktop's settings manager.
  Window manager = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 1, 1, 0, 0, 0);
  const std::vector<std::uint8_t> data =
      XSettings({{"Net/DoubleClickTime", 300}, {"Net/DoubleClickDistance", 10}});
  // The property is in place before the selection is claimed, so whoever finds the manager also
  // finds its settings.
  XChangeProperty(probe_, manager, XInternAtom(probe_, "_XSETTINGS_SETTINGS", False),
                  XInternAtom(probe_, "_XSETTINGS_SETTINGS", False), 8, PropModeReplace,
                  data.data(), int(data.size()));
  XSetSelectionOwner(probe_, XInternAtom(probe_, "_XSETTINGS_S0", False), manager, CurrentTime);
  XSync(probe_, False);
  UseX11();
  EXPECT_EQ(x11_->DoubleClickTime(), 300);
  EXPECT_EQ(x11_->DoubleClickDistance(), 10);
  // Destroying the owner's window also gives up the selection, so the next backend finds no
  // manager.
  XDestroyWindow(probe_, manager);
  XSync(probe_, False);
  UseX11();
  EXPECT_EQ(x11_->DoubleClickTime(), 500);

  // They are read when first asked for, not when the backend opens (the first frame does not
  // wait for them): a manager that starts in between is the one asked.
  UseX11();
  manager = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 1, 1, 0, 0, 0);
  XChangeProperty(probe_, manager, XInternAtom(probe_, "_XSETTINGS_SETTINGS", False),
                  XInternAtom(probe_, "_XSETTINGS_SETTINGS", False), 8, PropModeReplace,
                  data.data(), int(data.size()));
  XSetSelectionOwner(probe_, XInternAtom(probe_, "_XSETTINGS_S0", False), manager, CurrentTime);
  XSync(probe_, False);
  EXPECT_EQ(x11_->DoubleClickDistance(), 10);
  EXPECT_EQ(x11_->DoubleClickTime(), 300);
  // Leaves the server without a manager, as the tests that follow expect the default values.
  XDestroyWindow(probe_, manager);
  XSync(probe_, False);
}

}  // namespace
}  // namespace lyth
