// The demo as a screen reader sees it: a real AT-SPI client (libatspi, at-spi2-core's own) on
// the accessibility bus finds the demo's frame, lists every control with its role, name and
// states, toggles the check box through its action and reads the label's new text and the
// check box's state, and sees the focus move when Tab is pressed on the keyboard, and Space and
// the arrow keys operate the check box and the radio group.
// Runs under tests/atspi/run-with-atspi.sh (a session bus, the bus launcher, Xvfb).
#include "tests/support/ChildProcess.h"
// After ChildProcess.h: Xlib defines Status.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs GLib's default context (where libatspi delivers events) until Done or the limit.
bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Limit) {
  const auto end = std::chrono::steady_clock::now() + Limit;
  for (;;) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (Done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string Str(gchar* Text) {
  std::string s = Text ? Text : "";
  g_free(Text);
  return s;
}

struct TObject {
  AtspiAccessible* Object;
  std::string Role;
  std::string Name;
  std::string Id;
};

bool Has(AtspiAccessible* A, AtspiStateType State) {
  AtspiStateSet* set = atspi_accessible_get_state_set(A);
  const bool has = atspi_state_set_contains(set, State);
  g_object_unref(set);
  return has;
}

std::string States(AtspiAccessible* A) {
  static const std::pair<AtspiStateType, const char*> names[] = {
      {ATSPI_STATE_ENABLED, "enabled"},     {ATSPI_STATE_SENSITIVE, "sensitive"},
      {ATSPI_STATE_VISIBLE, "visible"},     {ATSPI_STATE_SHOWING, "showing"},
      {ATSPI_STATE_FOCUSABLE, "focusable"}, {ATSPI_STATE_FOCUSED, "focused"},
      {ATSPI_STATE_CHECKABLE, "checkable"}, {ATSPI_STATE_CHECKED, "checked"},
      {ATSPI_STATE_ACTIVE, "active"}};
  AtspiStateSet* set = atspi_accessible_get_state_set(A);
  std::string out;
  for (const auto& [state, name] : names)
    if (atspi_state_set_contains(set, state)) out += std::string(out.empty() ? "" : " ") + name;
  g_object_unref(set);
  return out;
}

class AtSpiDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(atspi_init(), 0);
    // GLib's one-time allocations in the demo are no leaks of its own.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    ASSERT_TRUE(demo_.Start({LYTH_DEMO_PROGRAM}, ::testing::TempDir() + "atspi-demo.err"));
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const bool found = PumpUntil(
        [&] {
          const int n = atspi_accessible_get_child_count(desktop, nullptr);
          for (int i = 0; i < n && !app_; ++i) {
            AtspiAccessible* a = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!a) continue;
            if (Str(atspi_accessible_get_name(a, nullptr)) == "Demo" &&
                atspi_accessible_get_child_count(a, nullptr) > 0)
              app_ = a;
            else
              g_object_unref(a);
          }
          return app_ != nullptr;
        },
        std::chrono::seconds(20));
    g_object_unref(desktop);
    ASSERT_TRUE(found) << "the demo did not appear on the accessibility bus: "
                       << lyth::testing::ReadFileText(::testing::TempDir() + "atspi-demo.err");
  }
  void TearDown() override {
    for (TObject& o : objects_) g_object_unref(o.Object);
    if (app_) g_object_unref(app_);
    demo_.Stop();
  }

  // Every object below A, depth first, each with its role, name and developer's id.
  void Collect(AtspiAccessible* A) {
    const int n = atspi_accessible_get_child_count(A, nullptr);
    for (int i = 0; i < n; ++i) {
      AtspiAccessible* c = atspi_accessible_get_child_at_index(A, i, nullptr);
      ASSERT_NE(c, nullptr);
      objects_.push_back({c, Str(atspi_accessible_get_role_name(c, nullptr)),
                          Str(atspi_accessible_get_name(c, nullptr)),
                          Str(atspi_accessible_get_accessible_id(c, nullptr))});
      Collect(c);
    }
  }
  AtspiAccessible* ById(const std::string& Id) const {
    for (const TObject& o : objects_)
      if (o.Id == Id) return o.Object;
    return nullptr;
  }

  lyth::testing::TChildProgram demo_;
  AtspiAccessible* app_ = nullptr;
  std::vector<TObject> objects_;
};

TEST_F(AtSpiDemoTest, AClientReadsTheTreeTogglesTheCheckBoxAndFollowsTheFocus) {
  Collect(app_);
  std::vector<std::string> lines;
  for (const TObject& o : objects_)
    lines.push_back(o.Role + " \"" + o.Name + "\" " + o.Id + " [" + States(o.Object) + "]");
  const std::string on = "enabled sensitive visible showing";
  const std::string tab = on + " focusable";
  const std::vector<std::string> expected = {
      "frame \"MainForm\" MainForm [" + on + " active]",
      "panel \"\" LythPanel1 [" + on + "]",
      "title bar \"Verane's Lyth Pack Demo\" TitleBar [" + on + "]",
      "push button \"This is the default TLythButton\" LythButton1 [" + tab + "]",
      "push button \"Exit\" LythButton2 [" + tab + "]",
      "label \"Here is the Lyth Pack\" LythLabel1 [" + on + "]",
      "label \"Not Anti-Aliased\" LythLabel2 [" + on + "]",
      "check box \"Set Anti-Aliased\" LythCheckBox1 [" + tab + " checkable]",
      "radio button \"0% Opacity\" LythRadioButton1 [" + tab + " checkable]",
      "radio button \"25% Opacity\" LythRadioButton2 [" + tab + " checkable]",
      "radio button \"50% Opacity\" LythRadioButton3 [" + tab + " checkable]",
      "radio button \"75% Opacity\" LythRadioButton4 [" + tab + " checkable]",
      "radio button \"100% Opacity\" LythRadioButton5 [" + tab + " checkable checked]",
      "label \"Opacity\" LythLabel3 [" + on + "]",
      "label \"Shadow\" LythLabel4 [" + on + "]",
      "label \"Shadow\" LythLabel5 [" + on + "]",
      "label \"Shadow\" LythLabel6 [" + on + "]",
      "label \"Shadow\" LythLabel7 [" + on + "]",
      "label \"Shadow\" LythLabel8 [" + on + "]",
      "label \"Shadow\" LythLabel9 [" + on + "]",
  };
  EXPECT_EQ(lines, expected);
  AtspiAccessible* check = ById("LythCheckBox1");
  AtspiAccessible* label = ById("LythLabel2");
  ASSERT_TRUE(check && label);
  EXPECT_EQ(Str(atspi_accessible_get_description(check, nullptr)), "Here is an TLythCheckBox");
  // The frame's extents are the window's.
  AtspiComponent* frame = atspi_accessible_get_component_iface(objects_[0].Object);
  ASSERT_NE(frame, nullptr);
  AtspiRect* r = atspi_component_get_extents(frame, ATSPI_COORD_TYPE_SCREEN, nullptr);
  EXPECT_EQ(std::vector<int>({r->x, r->y, r->width, r->height}),
            std::vector<int>({133, 147, 375, 344}));
  g_free(r);
  g_object_unref(frame);

  // The check box's action toggles it: the label's text and the check box's state follow.
  AtspiAction* action = atspi_accessible_get_action_iface(check);
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(atspi_action_get_n_actions(action, nullptr), 1);
  EXPECT_EQ(Str(atspi_action_get_action_name(action, 0, nullptr)), "toggle");
  EXPECT_TRUE(atspi_action_do_action(action, 0, nullptr));
  g_object_unref(action);
  EXPECT_TRUE(PumpUntil(
      [&] {
        return Has(check, ATSPI_STATE_CHECKED) &&
               Str(atspi_accessible_get_name(label, nullptr)) == "Anti-Aliased";
      },
      std::chrono::seconds(10)));

  // Tab on the keyboard moves the focus: the client hears it and reads it in the states.
  std::vector<std::string> focused;
  AtspiEventListener* listener = atspi_event_listener_new(
      [](AtspiEvent* Event, void* Focused) {
        if (Event->detail1 == 1)
          static_cast<std::vector<std::string>*>(Focused)->push_back(
              Str(atspi_accessible_get_accessible_id(Event->source, nullptr)));
        g_boxed_free(ATSPI_TYPE_EVENT, Event);
      },
      &focused, nullptr);
  ASSERT_TRUE(atspi_event_listener_register(listener, "object:state-changed:focused", nullptr));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // Without a window manager the keyboard follows the pointer: rest it on the window.
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XTestFakeMotionEvent(display, -1, 133 + 200, 147 + 320, CurrentTime);
  const auto key = [&](KeySym Sym) {
    const KeyCode code = XKeysymToKeycode(display, Sym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  };
  const auto tab_key = [&] { key(XK_Tab); };
  AtspiAccessible* first = ById("LythButton1");
  AtspiAccessible* second = ById("LythButton2");
  tab_key();
  EXPECT_TRUE(PumpUntil([&] { return Has(first, ATSPI_STATE_FOCUSED); }, std::chrono::seconds(10)));
  tab_key();
  EXPECT_TRUE(PumpUntil(
      [&] { return Has(second, ATSPI_STATE_FOCUSED) && !Has(first, ATSPI_STATE_FOCUSED); },
      std::chrono::seconds(10)));
  EXPECT_TRUE(PumpUntil([&] { return focused.size() >= 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(focused, (std::vector<std::string>{"LythButton1", "LythButton2"}));
  focused.clear();
  // The X keyboard operates the controls: Space on the check box, Up in the radio group.
  tab_key();
  key(XK_space);
  EXPECT_TRUE(PumpUntil(
      [&] {
        return !Has(check, ATSPI_STATE_CHECKED) &&
               Str(atspi_accessible_get_name(label, nullptr)) == "Not Anti-Aliased";
      },
      std::chrono::seconds(10)));
  tab_key();
  key(XK_Up);
  AtspiAccessible* radio4 = ById("LythRadioButton4");
  AtspiAccessible* radio5 = ById("LythRadioButton5");
  EXPECT_TRUE(PumpUntil(
      [&] {
        return Has(radio4, ATSPI_STATE_CHECKED) && Has(radio4, ATSPI_STATE_FOCUSED) &&
               !Has(radio5, ATSPI_STATE_CHECKED);
      },
      std::chrono::seconds(10)));
  atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
  g_object_unref(listener);
  XCloseDisplay(display);
}

}  // namespace
