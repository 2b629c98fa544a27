// The keyboard without a mouse: the demo driven with keys only reaches every state a click
// reaches, with the same pixels, and shows its focus cue only after a key; Tab through windows
// and windowless controls, Enter, mnemonics and Escape on forms made in code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/Main.h"
#include "lyth/controls/LythButton.h"
#include "lyth/controls/LythCheckBox.h"
#include "lyth/controls/LythFocusCue.h"
#include "lyth/controls/LythPanel.h"
#include "lyth/controls/LythRadioButton.h"
#include "lyth/platform/backend/Keys.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/Menus.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/raster/LythGraphics.h"
#include "tests/support/DemoTest.h"
#include "tests/support/Headless.h"

namespace lyth {
namespace {

using lyth::testing::AdvanceClock;
using lyth::testing::CentreOf;

class KeyboardDemoTest : public lyth::testing::DemoFixture {
 protected:
  void Key(Word K, char C = 0) {
    headless->TypeKey(K, C);
    Application->RunUntilIdle();
  }
  void ShiftTab() {
    headless->KeyDown(VK_SHIFT);
    headless->TypeKey(VK_TAB);
    headless->KeyUp(VK_SHIFT);
    Application->RunUntilIdle();
  }
  // The window's pixels now, which must differ from those with the focus cue hidden only inside
  // the focused control, where the cue lies; returns those without the cue.
  std::vector<std::uint8_t> KeyState() {
    const std::vector<std::uint8_t> with = Pixels();
    const TControl* focused = MainForm->FocusedControl();
    EXPECT_TRUE(focused && focused->ShowsFocusCue());
    MainForm->SetFocusCues(false);
    Application->RunUntilIdle();
    const std::vector<std::uint8_t> without = Pixels();
    MainForm->SetFocusCues(true);
    Application->RunUntilIdle();
    EXPECT_EQ(Pixels(), with);
    if (!focused) return without;
    const TPoint origin = focused->ClientToScreen({0, 0});
    const TPoint form = MainForm->ClientToScreen({0, 0});
    const TRect r{origin.X - form.X, origin.Y - form.Y, origin.X - form.X + focused->Width(),
                  origin.Y - form.Y + focused->Height()};
    const int width = MainForm->ClientWidth();
    int inside = 0, outside = 0;
    for (std::size_t i = 0; i < with.size(); ++i) {
      if (with[i] == without[i]) continue;
      const int pixel = int(i / 3), x = pixel % width, y = pixel / width;
      ++(r.Contains({x, y}) ? inside : outside);
    }
    EXPECT_GT(inside, 0) << focused->Name() << " shows no cue";
    EXPECT_EQ(outside, 0) << focused->Name() << "'s cue reaches past it";
    return without;
  }
};

TEST_F(KeyboardDemoTest, KeysAloneReachEveryStateAClickReachesWithItsPixels) {
  TMainForm* f = MainForm;
  TLythRadioButton* radios[] = {f->LythRadioButton1, f->LythRadioButton2, f->LythRadioButton3,
                                f->LythRadioButton4, f->LythRadioButton5};
  EXPECT_EQ(f->FocusedControl(), nullptr);
  // Tab: the buttons, the check box, then the radio group at its checked button, around.
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i) {
    Key(VK_TAB);
    order.push_back(f->FocusedControl() ? f->FocusedControl()->Name() : "-");
    EXPECT_EQ(KeyState(), start) << order.back();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"LythButton1", "LythButton2", "LythCheckBox1",
                                             "LythRadioButton5", "LythButton1"}));
  ShiftTab();
  EXPECT_EQ(f->FocusedControl(), f->LythRadioButton5);
  ShiftTab();
  EXPECT_EQ(f->FocusedControl(), f->LythCheckBox1);
  // Space on the check box, and back.
  Key(VK_SPACE, ' ');
  EXPECT_TRUE(f->LythCheckBox1->Checked());
  EXPECT_EQ(f->LythLabel2->Caption()->Text(), "Anti-Aliased");
  const std::vector<std::uint8_t> antiAliased = KeyState();
  Key(VK_SPACE, ' ');
  EXPECT_FALSE(f->LythCheckBox1->Checked());
  EXPECT_EQ(KeyState(), start);
  // The arrows through the radio group: down from the fifth goes round to the first.
  Key(VK_TAB);
  EXPECT_EQ(f->FocusedControl(), f->LythRadioButton5);
  std::vector<std::vector<std::uint8_t>> byKeys(5);
  for (int i = 0; i < 5; ++i) {
    Key(i % 2 ? VK_RIGHT : VK_DOWN);
    EXPECT_EQ(f->FocusedControl(), radios[i]);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(radios[j]->Checked(), j == i) << i << " " << j;
    EXPECT_EQ(f->LythLabel3->Caption()->Opacity(), radios[i]->Tag());
    byKeys[std::size_t(i)] = KeyState();
  }
  EXPECT_EQ(byKeys[4], start);
  Key(VK_UP);
  EXPECT_EQ(f->FocusedControl(), radios[3]);
  EXPECT_EQ(KeyState(), byKeys[3]);
  Key(VK_LEFT);
  EXPECT_EQ(KeyState(), byKeys[2]);
  // Tab leaves the group from its checked button; Shift+Tab comes back to it.
  Key(VK_TAB);
  EXPECT_EQ(f->FocusedControl(), f->LythButton1);
  ShiftTab();
  EXPECT_EQ(f->FocusedControl(), radios[2]);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(f->FocusedControl(), radios[4]);
  EXPECT_EQ(KeyState(), start);

  // The same states reached by clicks: the same pixels, and no cue although the control
  // clicked takes the focus.
  ClickOn(f->LythCheckBox1);
  EXPECT_EQ(f->FocusedControl(), f->LythCheckBox1);
  EXPECT_FALSE(f->LythCheckBox1->ShowsFocusCue());
  EXPECT_EQ(Pixels(), antiAliased);
  ClickOn(f->LythCheckBox1);
  EXPECT_EQ(Pixels(), start);
  for (int i = 0; i < 5; ++i) {
    ClickOn(radios[i]);
    EXPECT_EQ(Pixels(), byKeys[std::size_t(i)]) << i;
  }
  // After a click a key brings the cue back, on the control clicked.
  ClickOn(radios[1]);
  Key(VK_DOWN);
  EXPECT_EQ(f->FocusedControl(), radios[2]);
  EXPECT_EQ(KeyState(), byKeys[2]);
}

TEST_F(KeyboardDemoTest, EscapeClosesTheHintBalloonAndSpaceOnTheCrossEndsTheProgram) {
  const TPoint p = CentreOf(MainForm->LythCheckBox1);
  headless->MoveMouse(p.X, p.Y);
  AdvanceClock(*headless, 600);
  ASSERT_TRUE(Application->HintShowing());
  Key(VK_ESCAPE);
  EXPECT_FALSE(Application->HintShowing());
  EXPECT_FALSE(Application->Terminated());
  Key(VK_TAB);
  Key(VK_TAB);
  EXPECT_EQ(MainForm->FocusedControl(), MainForm->LythButton2);
  Key(VK_SPACE, ' ');
  EXPECT_TRUE(Application->Terminated());
}

// ---------------------------------------------------------------------------------------------
// Forms made in code

class KeyboardTest : public lyth::testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Application->Initialize();
    form = new TForm(Application);
    form->SetBounds(100, 100, 300, 300);
    form->Show();
    Application->RunUntilIdle();
  }
  template <typename C>
  C* Add(TWinControl* Parent, int X, int Y, const std::string& Name) {
    auto* c = new C(form);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetLeft(X);
    c->SetTop(Y);
    return c;
  }
  void Key(Word K, char C = 0) {
    headless->TypeKey(K, C);
    Application->RunUntilIdle();
  }
  std::string Focus() const {
    return form->FocusedControl() ? form->FocusedControl()->Name() : "-";
  }

  TForm* form = nullptr;
  std::vector<std::string> log;
};

TEST_F(KeyboardTest, TabWalksWindowsAndWindowlessTabStopsInCreationOrder) {
  auto* a = Add<TCustomControl>(form, 10, 10, "A");
  a->SetBounds(10, 10, 30, 30);
  auto* button = Add<TLythButton>(form, 50, 10, "Button");
  auto* panel = Add<TLythPanel>(form, 10, 60, "Panel");
  panel->SetBounds(10, 60, 200, 150);
  Add<TLythCheckBox>(panel, 5, 5, "Check");
  auto* inner = Add<TCustomControl>(panel, 5, 40, "Inner");
  inner->SetBounds(5, 40, 30, 30);
  auto* r1 = Add<TLythRadioButton>(panel, 5, 80, "R1");
  auto* r2 = Add<TLythRadioButton>(panel, 5, 100, "R2");
  auto* hidden = Add<TLythButton>(form, 100, 10, "Hidden");
  hidden->SetVisible(false);
  auto* off = Add<TLythButton>(form, 160, 10, "Off");
  off->SetEnabled(false);
  auto* last = Add<TCustomControl>(form, 10, 250, "Last");
  last->SetBounds(10, 250, 30, 30);
  a->OnExit = [this](TObject*) { log.push_back("exit A"); };
  inner->OnEnter = [this](TObject*) { log.push_back("enter Inner"); };
  std::vector<std::string> order;
  for (int i = 0; i < 7; ++i) {
    Key(VK_TAB);
    order.push_back(Focus());
  }
  // Neither radio button is checked: the group stops at its first one.
  EXPECT_EQ(order, (std::vector<std::string>{"A", "Button", "Check", "Inner", "R1", "Last", "A"}));
  EXPECT_EQ(log, (std::vector<std::string>{"exit A", "enter Inner"}));
  r2->SetChecked(true);
  for (int i = 0; i < 3; ++i) Key(VK_TAB);
  EXPECT_EQ(Focus(), "Inner");
  Key(VK_TAB);
  EXPECT_EQ(Focus(), "R2");
  EXPECT_TRUE(r2->Focused());
  EXPECT_FALSE(r1->Focused());
  // A control that cannot take the focus is passed over; TabStop off takes one out.
  button->SetTabStop(false);
  EXPECT_FALSE(button->CanFocus());
  EXPECT_FALSE(off->CanFocus());
  EXPECT_FALSE(hidden->CanFocus());
  Key(VK_TAB);
  Key(VK_TAB);
  Key(VK_TAB);
  EXPECT_EQ(Focus(), "Check");
  // A windowless control clicked takes the focus; one that is no tab stop leaves it.
  const TPoint b = CentreOf(r1);
  headless->Click(b.X, b.Y);
  AdvanceClock(*headless, 1000);
  EXPECT_EQ(Focus(), "R1");
  EXPECT_TRUE(r1->Checked());
  EXPECT_FALSE(r1->ShowsFocusCue());
  const TPoint p = CentreOf(button);
  headless->Click(p.X, p.Y);
  AdvanceClock(*headless, 1000);
  EXPECT_EQ(Focus(), "R1");
  // A focused control that goes leaves no focus behind.
  delete r1;
  EXPECT_EQ(form->FocusedControl(), nullptr);
}

TEST_F(KeyboardTest, EnterClicksTheDefaultControlUnlessTheFocusedButtonTakesIt) {
  auto* check = Add<TLythCheckBox>(form, 10, 10, "Check");
  auto* ok = Add<TLythButton>(form, 10, 50, "Ok");
  auto* other = Add<TLythButton>(form, 10, 90, "Other");
  ok->OnClick = [this](TObject*) { log.push_back("ok"); };
  other->OnClick = [this](TObject*) { log.push_back("other"); };
  check->OnClick = [this](TObject*) { log.push_back("check"); };
  Key(VK_RETURN);
  EXPECT_TRUE(log.empty());  // no default control
  form->SetDefaultControl(ok);
  Key(VK_RETURN);  // nothing focused: the default
  check->SetFocus();
  Key(VK_RETURN);  // the check box leaves Enter alone
  Key(VK_SPACE, ' ');
  other->SetFocus();
  Key(VK_RETURN);  // a focused button takes it
  Key(VK_SPACE, ' ');
  other->SetVisible(false);
  Key(VK_SPACE, ' ');  // a focused button that was hidden is not clicked
  ok->SetEnabled(false);
  check->SetFocus();
  Key(VK_RETURN);  // a disabled default does nothing
  EXPECT_EQ(log, (std::vector<std::string>{"ok", "ok", "check", "other", "other"}));
  // A swallowed key does nothing more.
  ok->SetEnabled(true);
  form->SetKeyPreview(true);
  form->OnKeyDown = [](TObject*, Word& K, TShiftState) {
    if (K == VK_RETURN) K = 0;
  };
  log.clear();
  Key(VK_RETURN);
  EXPECT_TRUE(log.empty());
  delete ok;
  EXPECT_EQ(form->DefaultControl(), nullptr);
}

TEST_F(KeyboardTest, AltWithTheMnemonicLetterFocusesAndClicksItsControl) {
  EXPECT_EQ(AcceleratorOf("&Save"), 'S');
  EXPECT_EQ(AcceleratorOf("Save &as"), 'A');
  EXPECT_EQ(AcceleratorOf("Fish && &chips"), 'C');
  EXPECT_EQ(AcceleratorOf("Fish && chips"), 0);
  EXPECT_EQ(AcceleratorOf("Trailing &"), 0);
  EXPECT_EQ(AcceleratorOf("& space"), 0);
  EXPECT_EQ(AcceleratorOf("&9 lives"), '9');
  auto* check = Add<TLythCheckBox>(form, 10, 10, "Check");
  check->Caption()->SetText("&Wrap lines");
  auto* radio = Add<TLythRadioButton>(form, 10, 50, "Radio");
  radio->Caption()->SetText("Word &9");
  EXPECT_EQ(check->Accelerator(), 'W');
  const auto alt = [this](Word K) {
    headless->KeyDown(VK_MENU);
    headless->TypeKey(K);
    headless->KeyUp(VK_MENU);
    Application->RunUntilIdle();
  };
  alt('W');
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(Focus(), "Check");
  EXPECT_TRUE(check->ShowsFocusCue());
  Key('W', 'w');  // without Alt a letter is the focused control's
  EXPECT_TRUE(check->Checked());
  alt('9');
  EXPECT_TRUE(radio->Checked());
  EXPECT_EQ(Focus(), "Radio");
  check->SetEnabled(false);
  alt('W');
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(Focus(), "Radio");
}

TEST_F(KeyboardTest, EscapeClosesAPopupMenuOpenedFromTheKeyboard) {
  auto* button = Add<TLythButton>(form, 10, 10, "Button");
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(menu);
  item->SetCaption("&Item");
  menu->Add(item);
  button->SetPopupMenu(menu);
  button->SetFocus();
  Key(VK_APPS);
  ASSERT_NE(Application->MenuWindow(), nullptr);
  Key(VK_ESCAPE);
  EXPECT_EQ(Application->MenuWindow(), nullptr);
}

TEST(FocusCue, IsABandOfTwoRowsWithRoundedCornersBlendedInItsColour) {
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(6, 5);
  FillBitmap(&target, clWhite);
  DrawLythFocusCue(target.Canvas(), 6, 5);
  const int o = PercentToByte(kLythFocusCueOuter), n = PercentToByte(kLythFocusCueInner);
  // Coverage of each pixel: the outer row without its corners, the inner row whose corners take
  // the outer coverage, nothing inside.
  const int expected[5][6] = {{0, o, o, o, o, 0},
                              {o, o, n, n, o, o},
                              {o, n, 0, 0, n, o},
                              {o, o, n, n, o, o},
                              {0, o, o, o, o, 0}};
  const Byte colour[3] = {Byte(kLythFocusCueColor >> 16), Byte(kLythFocusCueColor >> 8),
                          Byte(kLythFocusCueColor)};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 3; ++c) {
        const int a = expected[y][x];
        EXPECT_EQ(int(target.ScanLine(y)[x * 3 + c]), (colour[c] * a + (255 - a) * 255) >> 8)
            << x << "," << y << " channel " << c;
      }
  // Too small an area shows nothing.
  FillBitmap(&target, clWhite);
  DrawLythFocusCue(target.Canvas(), 2, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6 * 3; ++x) EXPECT_EQ(target.ScanLine(y)[x], 255);
}

}  // namespace
}  // namespace lyth
