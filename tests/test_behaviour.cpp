// The platform behaviour every control shares, on the headless backend: actions, alignment,
// anchors, constraints, cursors, double clicks, context menus, dragging, docking, focus and keys,
// scaling, and the published properties that form text may store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Actions.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/CustomPanel.h"
#include "lyth/platform/framework/DragDrop.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/Menus.h"
#include "lyth/platform/framework/SizeConstraints.h"
#include "lyth/platform/framework/WinControl.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/Headless.h"

namespace lyth {
namespace {

using lyth::testing::AdvanceClock;

// Writes a rectangle as "left,top widthxheight", so a whole layout result is checked against one
// literal: edges 10, 20, 40, 60 give "10,20 30x40".
std::string Str(const TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + " " + std::to_string(R.Width()) +
         "x" + std::to_string(R.Height());
}

// A windowless control that fills itself and logs what happens to it.
class TBox : public TGraphicControl {
 public:
  // Log may be null, and the control then records nothing. The vector is borrowed, so it has to
  // outlive the control.
  TBox(TComponent* AOwner, std::vector<std::string>* Log = nullptr)
      : TGraphicControl(AOwner), log(Log) {}
  void Paint() override {
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect({0, 0, Width(), Height()});
  }
  // The note is written before the inherited call. Whatever that call sets off, such as OnClick or
  // an action, therefore appears after "click" in the log, and the expected sequences rely on this
  // order.
  void Click() override {
    Note("click");
    TGraphicControl::Click();
  }
  void DblClick() override {
    Note("dblclick");
    TGraphicControl::DblClick();
  }
  void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
    Note("down");
    TGraphicControl::MouseDown(B, S, X, Y);
  }
  // The name is read when the event happens, so a control must be named before its first event for
  // the log to tell it from others.
  void Note(const std::string& What) {
    if (log) log->push_back(Name() + " " + What);
  }
  std::vector<std::string>* log;
};

// A windowed control.
class TWindowBox : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(ClientRect());
  }
};

// The shared fixture: it makes a form and children at known places, turns client positions into
// screen points and collects events in one log. The headless backend is made public here because
// lambdas in the case tables of derived tests reach it through a MenuTest& or DragTest&.
class BehaviourTest : public lyth::testing::HeadlessTest {
 public:
  using HeadlessTest::headless;
  // A shown borderless form at (100, 100), client 300 x 200.
  TForm* MakeForm() {
    // Application owns the form, so a test need not delete it. Without a border, client point (x,
    // y) lies at screen (100 + x, 100 + y), which is how the fixed screen coordinates below are
    // worked out.
    auto* form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    // Lets the pending work of showing the form finish before a test sends input to it.
    Application->RunUntilIdle();
    return form;
  }
  // Takes a position and a size, unlike TRect, which is built from four edges.
  struct TPlace {
    int X, Y, W, H;
  };
  // A control owned by and put into Parent at X, Y with size W x H.
  template <typename T, typename... A>
  T* Add(TWinControl* Parent, TPlace R, const std::string& Name, A... Args) {
    // Parent serves as both owner and parent. Further arguments go to the constructor after the
    // owner, for example &log for a TBox. The bounds are set before the control joins its parent,
    // so it arrives there with its starting size.
    T* c = new T(Parent, Args...);
    c->SetName(Name);
    c->SetBounds(R.X, R.Y, R.W, R.H);
    c->SetParent(Parent);
    return c;
  }
  // The middle in screen coordinates, with halves cut off. A 50 x 30 box at (10, 10) on the form
  // from MakeForm gives (100 + 10 + 25, 100 + 10 + 15) = (135, 125).
  static TPoint Centre(const TControl* C) {
    return C->ClientToScreen({C->Width() / 2, C->Height() / 2});
  }
  // Moving the clock on by a second keeps two calls at the same point from joining into a double
  // click. Callers read the log straight afterwards, so the click has been handled by the time
  // this returns.
  void ClickAt(TPoint P, TMouseButton B = mbLeft) {
    headless->Click(P.X, P.Y, B);
    AdvanceClock(*headless, 1000);
  }

  // Shared by the boxes and the handlers of a test, so the order of entries from different
  // controls can be compared. Tests clear it between steps to look at one step alone.
  std::vector<std::string> log;
};

// ---------------------------------------------------------------------------------------------
// Actions

TEST_F(BehaviourTest, ClickRunsTheActionWhenOneIsAssignedAndOnClickOtherwise) {
  TForm* form = MakeForm();
  auto* box = Add<TBox>(form, {10, 10, 50, 30}, "Box", &log);
  auto* action = new TAction(form);
  // Sender is the control that was clicked, not the action, and the entry written here proves it.
  action->OnExecute = [&](TObject* Sender) {
    log.push_back(std::string("execute from ") + (Sender == box ? "Box" : "?"));
  };
  box->OnClick = [&](TObject*) { log.push_back("OnClick"); };

  ClickAt(Centre(box));
  // OnClick stays assigned, yet the second click logs "execute from Box" and no second "OnClick":
  // the action takes its place.
  box->SetAction(action);
  ClickAt(Centre(box));
  EXPECT_EQ(log, (std::vector<std::string>{"Box down", "Box click", "OnClick", "Box down",
                                           "Box click", "execute from Box"}));
}

TEST_F(BehaviourTest, AnActionsSettingsFlowToItsControlsAndADisabledOneIgnoresClicks) {
  TForm* form = MakeForm();
  auto* box = Add<TBox>(form, {10, 10, 50, 30}, "Box", &log);
  auto* other = Add<TBox>(form, {100, 10, 50, 30}, "Other", &log);
  auto* action = new TAction(form);
  int runs = 0;
  action->OnExecute = [&](TObject*) { ++runs; };
  // The hint is set before the action is assigned and Enabled after it, so the test covers both
  // the copying on assignment and the passing on of later changes.
  action->SetHint("Do it");
  box->SetAction(action);
  other->SetAction(action);
  EXPECT_EQ(box->Hint(), "Do it");
  EXPECT_EQ(action->ClientCount(), 2);

  action->SetEnabled(false);
  EXPECT_FALSE(box->Enabled());
  EXPECT_FALSE(other->Enabled());
  ClickAt(Centre(box));
  EXPECT_TRUE(log.empty());  // the press passed the disabled control by
  box->Click();              // even called directly, a disabled action does not run
  EXPECT_EQ(runs, 0);

  // Enabled goes back on before Visible goes off, so the two settings are seen to travel
  // separately: box is enabled again while other is hidden.
  action->SetEnabled(true);
  action->SetVisible(false);
  EXPECT_TRUE(box->Enabled());
  EXPECT_FALSE(other->Visible());
  action->SetVisible(true);
  ClickAt(Centre(box));
  EXPECT_EQ(runs, 1);

  delete action;  // the controls forget it and keep their settings
  EXPECT_EQ(box->Action(), nullptr);
  EXPECT_EQ(box->Hint(), "Do it");
  // OnClick is assigned only after the action is gone. The direct Click then has to take the path
  // of a control without an action.
  box->OnClick = [&](TObject*) { log.push_back("OnClick"); };
  box->Click();
  EXPECT_EQ(log.back(), "OnClick");
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST_F(BehaviourTest, EveryAlignmentPlacesChildrenInCreationOrderAndFollowsTheParent) {
  TForm* form = MakeForm();
  auto* parent = Add<TWindowBox>(form, {0, 0, 200, 100}, "P");
  // The top controls take 10 + 20 and the bottom one 15 of the height 100, which leaves 55 from y
  // 30 for the sides. Left takes 30 and Right 25 of the width 200, so Client gets 145 at x 30. At
  // 260 x 130 the same sums give 85 and 205.
  const struct {
    const char* name;
    TAlign align;
    TPlace start;
    const char* at200x100;
    const char* at260x130;
  } cases[] = {
      {"Top1", alTop, {5, 5, 20, 10}, "0,0 200x10", "0,0 260x10"},
      {"Top2", alTop, {5, 5, 20, 20}, "0,10 200x20", "0,10 260x20"},
      {"Bottom", alBottom, {5, 5, 20, 15}, "0,85 200x15", "0,115 260x15"},
      {"Left", alLeft, {5, 5, 30, 20}, "0,30 30x55", "0,30 30x85"},
      {"Right", alRight, {5, 5, 25, 20}, "175,30 25x55", "235,30 25x85"},
      {"Client", alClient, {5, 5, 20, 20}, "30,30 145x55", "30,30 205x85"},
      {"None", alNone, {50, 40, 20, 20}, "50,40 20x20", "50,40 20x20"},
  };
  std::vector<TControl*> made;
  // Both top controls start at y 5, so their starting places cannot decide which is uppermost;
  // Top1 comes first because it was made first. The alignment is set after the bounds, and the
  // thickness across the side (height for top and bottom, width for left and right) is kept from
  // them.
  for (const auto& c : cases) {
    auto* box = Add<TBox>(parent, c.start, c.name);
    box->SetAlign(c.align);
    made.push_back(box);
  }
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(Str(made[i]->BoundsRect()), cases[i].at200x100) << cases[i].name;
  // The children are read right after this call with no messages run in between, so the parent
  // must realign them as part of SetBounds.
  parent->SetBounds(0, 0, 260, 130);
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(Str(made[i]->BoundsRect()), cases[i].at260x130) << cases[i].name;
}

TEST_F(BehaviourTest, AnchoredControlsKeepTheirDistancesWhenTheParentIsResized) {
  TForm* form = MakeForm();
  auto* parent = Add<TWindowBox>(form, {0, 0, 200, 100}, "P");
  // Each box starts at 40,30 50x20 in a 200 x 100 parent, 110 from the right and 50 from the
  // bottom. At width 260, RightTop moves to 260 - 110 - 50 = 100, and LeftRight stretches to 260 -
  // 110 - 40 = 110. With no anchors the centre stays at 65/200 of the width: 84.5 - 25 = 59.5, cut
  // to 59.
  const struct {
    const char* name;
    TAnchors anchors;
    const char* after;  // the parent grown to 260 x 130, then shrunk to 170 x 90
    const char* shrunk;
  } cases[] = {
      {"LeftTop", {akLeft, akTop}, "40,30 50x20", "40,30 50x20"},
      {"RightTop", {akRight, akTop}, "100,30 50x20", "10,30 50x20"},
      {"LeftRight", {akLeft, akRight, akTop}, "40,30 110x20", "40,30 20x20"},
      {"LeftBottom", {akLeft, akBottom}, "40,60 50x20", "40,20 50x20"},
      {"All", {akLeft, akTop, akRight, akBottom}, "40,30 110x50", "40,30 20x10"},
      {"None", {}, "59,42 50x20", "30,26 50x20"},  // the centre stays at the same fraction
  };
  std::vector<TControl*> made;
  for (const auto& c : cases) {
    auto* box = Add<TBox>(parent, {40, 30, 50, 20}, c.name);
    box->SetAnchors(c.anchors);
    made.push_back(box);
  }
  parent->SetBounds(0, 0, 260, 130);
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(Str(made[i]->BoundsRect()), cases[i].after) << cases[i].name;
  parent->SetBounds(0, 0, 170, 90);
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(Str(made[i]->BoundsRect()), cases[i].shrunk) << cases[i].name;
  // Moving a control by hand takes its new place as the one to keep.
  made[1]->SetLeft(0);
  // Moved to 0 in a parent 170 wide, the box now keeps 170 - 50 = 120 to its right, so at width
  // 200 it lands at 200 - 120 - 50 = 30. The old distance of 110 would have put it at 40.
  parent->SetBounds(0, 0, 200, 90);
  EXPECT_EQ(made[1]->Left(), 30);
}

TEST_F(BehaviourTest, ConstraintsLimitEverySizeChangeAfterCanResizeAndConstrainedResize) {
  TForm* form = MakeForm();
  auto* box = Add<TBox>(form, {10, 10, 50, 30}, "Box");
  // The size 50 x 30 already fits these limits. They are also set before the handlers, so the log
  // starts with the SetBounds call below.
  box->Constraints()->SetMinWidth(20);
  box->Constraints()->SetMaxWidth(80);
  box->Constraints()->SetMaxHeight(40);
  // Sees the size as requested, before the limits are applied, which is why it logs 200x100 and
  // not 80x40.
  box->OnCanResize = [&](TObject*, int& W, int& H, bool&) {
    log.push_back("CanResize " + std::to_string(W) + "x" + std::to_string(H));
  };
  // The limits come by reference, starting from those in Constraints, and what the handler leaves
  // in them is what the size is held to.
  box->OnConstrainedResize = [&](TObject*, int& MinW, int&, int& MaxW, int& MaxH) {
    log.push_back("ConstrainedResize " + std::to_string(MinW) + ".." + std::to_string(MaxW) +
                  " .." + std::to_string(MaxH));
  };
  box->OnResize = [&](TObject*) {
    log.push_back("Resize " + std::to_string(box->Width()) + "x" + std::to_string(box->Height()));
  };
  // The width 200 is cut to 80 and the height 100 to 40. OnResize comes last and reads the size
  // that was really taken.
  box->SetBounds(10, 10, 200, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"CanResize 200x100", "ConstrainedResize 20..80 ..40",
                                           "Resize 80x40"}));
  box->SetWidth(5);
  EXPECT_EQ(box->Width(), 20);

  // A handler may tighten the limits for one change, or refuse it (the move with it).
  log.clear();
  // 70 would pass the maximum of 80 set in Constraints, so a width of 30 can come only from the
  // handler.
  box->OnConstrainedResize = [](TObject*, int&, int&, int& MaxW, int&) { MaxW = 30; };
  box->SetWidth(70);
  EXPECT_EQ(box->Width(), 30);
  box->OnCanResize = [](TObject*, int&, int&, bool& Resize) { Resize = false; };
  // The refusal covers the whole change: the box stays at 10,10 although the call asked for 0,0,
  // and keeps its height of 40 from the first resize.
  box->SetBounds(0, 0, 60, 30);
  EXPECT_EQ(Str(box->BoundsRect()), "10,10 30x40");
  // A limit set later applies to the size at once; a maximum never falls below its minimum.
  box->OnCanResize = nullptr;
  // Both handlers go first, since the refusing one would otherwise have a say in the size change
  // that the new limit brings about.
  box->OnConstrainedResize = nullptr;
  box->Constraints()->SetMaxHeight(25);
  EXPECT_EQ(box->Height(), 25);
  // 10 lies below the minimum width of 20 set at the start, so the stored maximum becomes 20.
  box->Constraints()->SetMaxWidth(10);
  EXPECT_EQ(box->Constraints()->MaxWidth(), 20);
}

// ---------------------------------------------------------------------------------------------
// Cursors and double clicks

TEST_F(BehaviourTest, TheCursorIsThatOfTheControlUnderThePointerOrOfItsParents) {
  TForm* form = MakeForm();
  auto* hand = Add<TBox>(form, {10, 10, 50, 30}, "Hand");
  auto* panel = Add<TWindowBox>(form, {100, 10, 100, 100}, "Panel");
  auto* inner = Add<TBox>(panel, {10, 10, 30, 30}, "Inner");
  hand->SetCursor(crHandPoint);
  panel->SetCursor(crCross);
  // Inner and the form keep crDefault. The point (105, 190) is client (5, 90), clear of both
  // children, while (50, 50) lies outside the form, which starts at (100, 100).
  const struct {
    TPoint at;
    TCursor cursor;
  } cases[] = {
      {Centre(hand), crHandPoint},
      {{105, 190}, crDefault},   // the form
      {Centre(inner), crCross},  // crDefault takes the parent's
      {{50, 50}, crDefault},     // the desktop
  };
  for (const auto& c : cases) {
    headless->MoveMouse(c.at.X, c.at.Y);
    // The shape follows from handling the mouse move, so the move has to be processed before the
    // shape is read.
    Application->RunUntilIdle();
    EXPECT_EQ(headless->CursorShape(), c.cursor) << c.at.X << "," << c.at.Y;
  }
  // Changing the cursor of the control under the pointer shows at once.
  headless->MoveMouse(Centre(hand).X, Centre(hand).Y);
  Application->RunUntilIdle();
  // The pointer does not move and no messages are run before the check, so SetCursor itself has to
  // update the shape.
  hand->SetCursor(crIBeam);
  EXPECT_EQ(headless->CursorShape(), crIBeam);
  // The screen's cursor stands for every control's while it is set.
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(headless->CursorShape(), crHourGlass);
  // crDefault on the screen hands the choice back to the control under the pointer. That is still
  // hand, now with crIBeam.
  Screen->SetCursor(crDefault);
  EXPECT_EQ(headless->CursorShape(), crIBeam);
}

TEST_F(BehaviourTest, TwoPressesWithinTheDesktopsTimeAndDistanceAreADoubleClick) {
  // Fixed limits make the edge cases below exact, whatever the backend starts with.
  headless->SetDoubleClickTime(300);
  headless->SetDoubleClickDistance(4);
  TForm* form = MakeForm();
  auto* box = Add<TBox>(form, {10, 10, 80, 40}, "Box", &log);
  const TPoint p = Centre(box);
  // Both limits are inclusive: 300 ms and 4 pixels still make a double click, 301 ms or 5 pixels
  // do not. From the centre of a box 80 wide, 5 pixels stay well inside it, so the distance alone
  // decides.
  const struct {
    int pause;
    int dx;
    bool isDouble;
  } cases[] = {{300, 0, true}, {301, 0, false}, {100, 4, true}, {100, 5, false}};
  for (const auto& c : cases) {
    log.clear();
    headless->Click(p.X, p.Y);
    AdvanceClock(*headless, std::uint64_t(c.pause));
    headless->Click(p.X + c.dx, p.Y);
    // A second is longer than the 300 ms limit, so the last press of one row cannot pair with the
    // first press of the next.
    AdvanceClock(*headless, 1000);
    const bool got = std::find(log.begin(), log.end(), "Box dblclick") != log.end();
    EXPECT_EQ(got, c.isDouble) << c.pause << " ms, " << c.dx << " px";
  }
}

// ---------------------------------------------------------------------------------------------
// Context menus

class MenuTest : public BehaviourTest {
 public:
  // Builds a form with one box and a menu of four items: a normal one, a line, a disabled one and
  // a checked one. The inherited SetUp must run first, because MakeForm needs Application.
  void SetUp() override {
    BehaviourTest::SetUp();
    form = MakeForm();
    // The box covers screen x 110 to 230 and y 110 to 170, so the press at (120, 115) used below
    // is its own point (10, 5).
    box = Add<TBox>(form, {10, 10, 120, 60}, "Box", &log);
    menu = new TPopupMenu(form);
    for (const char* caption : {"&Open", "-", "&Disabled", "&Checked"}) {
      auto* item = new TMenuItem(form);
      // Count is read before the item is added, so the names run from Item0 to Item3 and match the
      // indexes used with Items.
      item->SetName(std::string("Item") + std::to_string(menu->Count()));
      item->SetCaption(caption);
      // Caption is captured by value. It points at a string literal, so it stays valid after the
      // loop. The log shows it with its accelerator mark, as in "run &Open".
      item->OnClick = [this, caption](TObject*) { log.push_back(std::string("run ") + caption); };
      menu->Add(item);
    }
    menu->Items(2)->SetEnabled(false);
    menu->Items(3)->SetChecked(true);
    box->SetPopupMenu(menu);
    // The member handle is read at the time of the press, so a test can switch between claiming
    // the press and letting the menu open without binding a new handler.
    box->OnContextPopup = [this](TObject*, TPoint P, bool& Handled) {
      log.push_back("context " + std::to_string(P.X) + "," + std::to_string(P.Y));
      Handled = handle;
    };
  }
  // Null while the menu has no window.
  TNativeWindow* MenuNative() { return menu->Window() ? menu->Window()->NativeWindow() : nullptr; }
  // The screen point at the middle of an item.
  TPoint ItemPoint(int Index) {
    const TRect r = menu->Window()->ItemRect(menu->Items(Index));
    return menu->Window()->ClientToScreen({r.Left + r.Width() / 2, r.Top + r.Height() / 2});
  }
  TForm* form = nullptr;
  TBox* box = nullptr;
  // Owned by form. One test deletes it early, and after that the pointer must not be used.
  TPopupMenu* menu = nullptr;
  bool handle = false;
};

// The accelerator mark underlines the whole character after it, in UTF-8 however many bytes it
// takes; "&&" is a plain ampersand.
TEST(MenuAccelerator, MarksTheWholeCharacterAfterTheAmpersand) {
  // Underlined is the position in the stripped text, or -1 with length 0 when nothing is marked.
  // The length counts bytes: 1 for "O", 2 for U+00F1, 3 for U+65E5 and 4 for U+1F600. A mark at
  // the very end stays as text, and in "&A&B" the second mark is removed but the first one counts.
  const struct {
    const char* caption;
    const char* text;
    int underlined, length;
  } cases[] = {
      {"&Open", "Open", 0, 1},
      {"Save &as", "Save as", 5, 1},
      {"A&&b", "A&b", -1, 0},
      {"A&&b&\u00F1x", "A&b\u00F1x", 3, 2},
      {"&\u65E5\u672C", "\u65E5\u672C", 0, 3},
      {"x&\U0001F600", "x\U0001F600", 1, 4},
      {"Trailing&", "Trailing&", -1, 0},
      {"&A&B", "AB", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    // 7 is not an expected value in any row, so an output that the function fails to set shows up
    // as an error.
    int underlined = 7, length = 7;
    EXPECT_EQ(StripAccelerator(c.caption, underlined, &length), c.text);
    EXPECT_EQ(underlined, c.underlined);
    EXPECT_EQ(length, c.length);
  }
}

TEST_F(MenuTest, ARightPressOpensTheMenuAtThePointerAndAnItemRunsOnRelease) {
  headless->MoveMouse(120, 115);
  headless->Press(mbRight);
  Application->RunUntilIdle();
  ASSERT_TRUE(menu->Showing());
  // The menu opens on the press, and the control hears of the press before the context request.
  // The request carries the control's own coordinates: 120 - 110 and 115 - 110.
  EXPECT_EQ(log, (std::vector<std::string>{"Box down", "context 10,5"}));
  TNativeWindow* native = MenuNative();
  ASSERT_NE(native, nullptr);
  EXPECT_TRUE(headless->IsPopup(native));
  EXPECT_TRUE(headless->IsTopmost(native));
  // The window's top left corner sits exactly at the pointer.
  EXPECT_EQ(native->Bounds().Left, 120);
  EXPECT_EQ(native->Bounds().Top, 115);
  EXPECT_EQ(menu->PopupComponent(), box);
  // The release of the opening press picks nothing.
  headless->Release(mbRight);
  Application->RunUntilIdle();
  ASSERT_TRUE(menu->Showing());
  headless->MoveMouse(ItemPoint(3).X, ItemPoint(3).Y);
  Application->RunUntilIdle();
  EXPECT_EQ(menu->Window()->Selected(), menu->Items(3));
  headless->SnapshotScreen("menu_open.png");
  // This is a left press and release of its own, after the opening right button was let go, so it
  // does pick the item.
  headless->Press();
  headless->Release();
  Application->RunUntilIdle();
  EXPECT_FALSE(menu->Showing());
  EXPECT_EQ(log.back(), "run &Checked");
}

// A menu opened by a press with an item under the pointer (a drop-down opened on the press): the
// release of that press runs nothing until the pointer has moved; then a release runs the item.
TEST_F(MenuTest, TheReleaseOfTheOpeningPressRunsNoItemUnderThePointerUntilItMoves) {
  // The menu opens 20 pixels left of the pointer and 8 above it, which puts the first item under
  // the pointer. The screen position comes from Mouse because the handler's own coordinates belong
  // to the box.
  box->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int, int) {
    const TPoint p = Mouse->CursorPos();
    if (Button == mbLeft) menu->Popup(p.X - 20, p.Y - 8);
  };
  headless->MoveMouse(120, 115);
  headless->Press();
  Application->RunUntilIdle();
  ASSERT_TRUE(menu->Showing());
  // The test means something only if the pointer really is over the first item, so this is checked
  // before the release.
  ASSERT_EQ(menu->Window()->ItemAt(menu->Window()->ScreenToClient({120, 115})), menu->Items(0));
  headless->Release();
  Application->RunUntilIdle();
  EXPECT_TRUE(menu->Showing());
  EXPECT_EQ(std::count(log.begin(), log.end(), "run &Open"), 0);
  // Closes the menu without running an item or moving the pointer, so the second round starts from
  // the same place.
  headless->TypeKey(VK_ESCAPE);
  Application->RunUntilIdle();
  ASSERT_FALSE(menu->Showing());
  // Pressed again, moved while held and released over the item: it runs.
  headless->Press();
  Application->RunUntilIdle();
  ASSERT_TRUE(menu->Showing());
  // A move of 2 and 1 pixels stays over the first item. It is enough to turn the coming release
  // into a choice.
  headless->MoveMouse(122, 116);
  headless->Release();
  Application->RunUntilIdle();
  EXPECT_FALSE(menu->Showing());
  EXPECT_EQ(log.back(), "run &Open");
}

TEST_F(MenuTest, AClickOutsideOrEscapeClosesItAndDisabledItemsAndLinesDoNotRun) {
  // The menu opens at (120, 115). The click at (112, 150) is therefore left of it but still on the
  // box, while (20, 20) lies outside the form.
  const struct {
    const char* what;
    std::function<void(MenuTest&)> close;
  } cases[] = {
      {"a click outside it, on the control", [](MenuTest& t) { t.headless->Click(112, 150); }},
      {"a click on the desktop", [](MenuTest& t) { t.headless->Click(20, 20); }},
      {"Escape", [](MenuTest& t) { t.headless->TypeKey(VK_ESCAPE); }},
  };
  for (const auto& c : cases) {
    headless->Click(120, 115, mbRight);
    Application->RunUntilIdle();
    ASSERT_TRUE(menu->Showing()) << c.what;
    // The disabled item and the line do nothing.
    for (int i : {1, 2}) {
      headless->Click(ItemPoint(i).X, ItemPoint(i).Y);
      Application->RunUntilIdle();
      EXPECT_TRUE(menu->Showing()) << c.what << ": item " << i;
    }
    // Cleared after the opening and the clicks on items, so an entry found below can come only
    // from the closing step.
    log.clear();
    c.close(*this);
    // Also separates the rows in time, since the next one clicks at the same point again.
    AdvanceClock(*headless, 1000);
    EXPECT_FALSE(menu->Showing()) << c.what;
    // The closing press reaches no control and runs no item.
    EXPECT_TRUE(log.empty()) << c.what << ": " << (log.empty() ? "" : log.front());
  }
}

TEST_F(MenuTest, AHandledContextPopupKeepsTheMenuClosedAndParentsAreAskedNext) {
  handle = true;
  headless->Click(120, 115, mbRight);
  Application->RunUntilIdle();
  EXPECT_FALSE(menu->Showing());
  // A control without a menu passes the right press to its parent.
  box->SetPopupMenu(nullptr);
  // The same menu moves to the form while the click stays on the box, so PopupComponent shows
  // whose menu was found.
  form->SetPopupMenu(menu);
  // The box keeps its OnContextPopup handler, so handle goes back to false to keep it from
  // claiming the press.
  handle = false;
  headless->Click(120, 115, mbRight);
  Application->RunUntilIdle();
  EXPECT_TRUE(menu->Showing());
  EXPECT_EQ(menu->PopupComponent(), form);
  headless->TypeKey(VK_ESCAPE);
  Application->RunUntilIdle();
  // The context menu key opens the menu of the control with the focus (the form here) at its
  // centre; OnContextPopup learns that no mouse was involved.
  log.clear();
  form->OnContextPopup = [this](TObject*, TPoint P, bool&) {
    log.push_back("form context " + std::to_string(P.X) + "," + std::to_string(P.Y));
  };
  headless->TypeKey(VK_APPS);
  Application->RunUntilIdle();
  ASSERT_TRUE(menu->Showing());
  EXPECT_EQ(log, (std::vector<std::string>{"form context -1,-1"}));
  // The form starts at 100 and is 300 wide, so its centre is at 100 + 150 = 250.
  EXPECT_EQ(menu->Window()->NativeWindow()->Bounds().Left, 250);
  headless->TypeKey(VK_ESCAPE);
  Application->RunUntilIdle();
  // An accelerator runs its item.
  headless->Click(120, 115, mbRight);
  // The key matches the marked letter of "&Open"; no pointer or Enter key is needed.
  headless->TypeKey('O');
  Application->RunUntilIdle();
  EXPECT_FALSE(menu->Showing());
  EXPECT_EQ(log.back(), "run &Open");
  // A menu that goes while shown takes its window with it; its controls forget it.
  headless->Click(120, 115, mbRight);
  Application->RunUntilIdle();
  delete menu;
  EXPECT_EQ(form->PopupMenu(), nullptr);
  EXPECT_EQ(Application->MenuWindow(), nullptr);
  // Nothing is asserted after this click. It has to pass without the form or Application reaching
  // for the deleted menu.
  headless->Click(120, 115, mbRight);
  AdvanceClock(*headless, 1000);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

class DragTest : public BehaviourTest {
 public:
  // Sets up one dragged box, one target that accepts and one that refuses, all writing to the same
  // log. On screen Source starts at (110, 110), Target at (250, 110) and Refuser at (250, 200);
  // the logged coordinates follow from these.
  void SetUp() override {
    BehaviourTest::SetUp();
    form = MakeForm();
    source = Add<TBox>(form, {10, 10, 40, 40}, "Source", &log);
    target = Add<TBox>(form, {150, 10, 60, 60}, "Target", &log);
    refuser = Add<TBox>(form, {150, 100, 60, 60}, "Refuser", &log);
    source->SetDragMode(dmAutomatic);
    // Shown over a target that accepts; elsewhere during a drag the tests expect crNo.
    source->SetDragCursor(crMultiDrag);
    source->OnStartDrag = [this](TObject*, TDragObject*&) { log.push_back("StartDrag"); };
    // T is null when nothing took the drop. The coordinates then belong to the source: a release
    // at (260, 210) gives 150,100. With a target they are the target's own.
    source->OnEndDrag = [this](TObject*, TObject* T, int X, int Y) {
      log.push_back("EndDrag " + std::string(T ? static_cast<TComponent*>(T)->Name() : "nil") +
                    " " + std::to_string(X) + "," + std::to_string(Y));
    };
    // Builds a handler that always gives the same answer. The answer is captured by value because
    // the handler outlives this call. The states array is indexed by State, so its order must
    // match the values of TDragState.
    auto over = [this](bool accept) {
      return
          [this, accept](TObject* S, TObject* Src, int X, int Y, TDragState State, bool& Accept) {
            static const char* const states[] = {"enter", "leave", "move"};
            log.push_back(static_cast<TComponent*>(S)->Name() + " over " + states[State] + " " +
                          std::to_string(X) + "," + std::to_string(Y) +
                          (Src == source ? "" : " (other source)"));
            Accept = accept;
          };
    };
    target->OnDragOver = over(true);
    refuser->OnDragOver = over(false);
    target->OnDragDrop = [this](TObject*, TObject* Src, int X, int Y) {
      // The source is not always a control: when OnStartDrag supplies a drag object, that object
      // arrives here. The cast then gives null and the entry reads "drag object".
      auto* component = dynamic_cast<TComponent*>(Src);
      log.push_back("DragDrop " + (component ? component->Name() : "drag object") + " " +
                    std::to_string(X) + "," + std::to_string(Y));
    };
  }
  // Runs the messages at once, so the press is fully handled before the following move.
  void Press(TPoint P) {
    headless->MoveMouse(P.X, P.Y);
    headless->Press();
    Application->RunUntilIdle();
  }
  void Move(int X, int Y) {
    headless->MoveMouse(X, Y);
    Application->RunUntilIdle();
  }
  TForm* form = nullptr;
  TBox* source = nullptr;
  TBox* target = nullptr;
  TBox* refuser = nullptr;
};

TEST_F(DragTest, ADragStartsPastTheThresholdAndDropsOnATargetThatAccepts) {
  Press({130, 130});  // Source at screen (110, 110)
  // Four pixels on both axes do not start the drag although the straight distance is over five, so
  // the threshold of five applies to each axis by itself.
  Move(134, 134);     // 4 pixels: still a press
  EXPECT_EQ(log, (std::vector<std::string>{"Source down"}));
  EXPECT_FALSE(source->Dragging() && Application->DragManager().Dragging());
  Move(135, 130);  // 5 pixels: the drag begins, over the source itself (no OnDragOver there)
  EXPECT_TRUE(Application->DragManager().Dragging());
  EXPECT_EQ(headless->CursorShape(), crNo);
  // Screen (260, 120) is Target's point (10, 10). Coming onto a target logs "enter" alone, with no
  // "move" for the same step.
  Move(260, 120);  // over Target
  EXPECT_EQ(headless->CursorShape(), crMultiDrag);
  Move(265, 125);
  headless->Release();
  AdvanceClock(*headless, 1000);
  // The release asks the target once more, which is the second "move 15,15", before DragDrop.
  // EndDrag comes last.
  EXPECT_EQ(log, (std::vector<std::string>{"Source down", "StartDrag", "Target over enter 10,10",
                                           "Target over move 15,15", "Target over move 15,15",
                                           "DragDrop Source 15,15", "EndDrag Target 15,15"}));
  EXPECT_FALSE(Application->DragManager().Dragging());
  EXPECT_EQ(headless->CursorShape(), crDefault);
  EXPECT_EQ(Application->CaptureControl(), nullptr);
}

TEST_F(DragTest, ARefusedDropAndACancelledDragEndWithoutTarget) {
  // Tail is what follows "Source down" and "StartDrag". A release asks the target once more and so
  // adds a "move", while Escape and a right press go straight to "leave".
  const struct {
    const char* what;
    std::function<void(DragTest&)> end;
    std::vector<std::string> tail;
  } cases[] = {
      {"released over a refusing target",
       [](DragTest& t) { t.headless->Release(); },
       {"Refuser over enter 10,10", "Refuser over move 10,10", "Refuser over leave 10,10",
        "EndDrag nil 150,100"}},
      {"Escape",
       [](DragTest& t) { t.headless->TypeKey(VK_ESCAPE); },
       {"Refuser over enter 10,10", "Refuser over leave 10,10", "EndDrag nil 150,100"}},
      {"a right press",
       [](DragTest& t) { t.headless->Press(mbRight); },
       {"Refuser over enter 10,10", "Refuser over leave 10,10", "EndDrag nil 150,100"}},
  };
  for (const auto& c : cases) {
    log.clear();
    Press({130, 130});
    Move(140, 130);
    Move(260, 210);  // over Refuser
    EXPECT_EQ(headless->CursorShape(), crNo) << c.what;
    c.end(*this);
    Application->RunUntilIdle();
    // Both buttons are released whatever the row did, so none is still held when the next row
    // starts. These releases must add nothing to the log.
    headless->Release();
    headless->Release(mbRight);
    AdvanceClock(*headless, 1000);
    std::vector<std::string> expected = {"Source down", "StartDrag"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(log, expected) << c.what;
    EXPECT_FALSE(Application->DragManager().Dragging()) << c.what;
  }
  // After a drag the release clicks nothing; a plain click still clicks.
  log.clear();
  ClickAt(Centre(source));
  EXPECT_EQ(log, (std::vector<std::string>{"Source down", "Source click"}));
}

// Escape or a right press cancels also over a target that would take the drop: no drop.
TEST_F(DragTest, ACancelledDragDropsNothingOnATargetThatAccepts) {
  const struct {
    const char* what;
    std::function<void(DragTest&)> cancel;
  } cases[] = {
      {"Escape", [](DragTest& t) { t.headless->TypeKey(VK_ESCAPE); }},
      {"a right press", [](DragTest& t) { t.headless->Press(mbRight); }},
  };
  for (const auto& c : cases) {
    log.clear();
    Press({130, 130});
    Move(140, 130);
    Move(260, 120);  // over Target
    EXPECT_EQ(headless->CursorShape(), crMultiDrag) << c.what;
    c.cancel(*this);
    Application->RunUntilIdle();
    headless->Release();
    headless->Release(mbRight);
    AdvanceClock(*headless, 1000);
    // Target accepts and still logs no DragDrop. The end position is counted from Source: 260 -
    // 110 and 120 - 110.
    EXPECT_EQ(log, (std::vector<std::string>{"Source down", "StartDrag", "Target over enter 10,10",
                                             "Target over leave 10,10", "EndDrag nil 150,10"}))
        << c.what;
    EXPECT_FALSE(Application->DragManager().Dragging()) << c.what;
  }
}

TEST_F(DragTest, BeginDragByCodeAndADragObjectOfTheHandlersOwn) {
  // Lives on the stack and belongs to the test, so it must outlast the drags that use it.
  TDragControlObject own(target);
  // In manual mode a press starts nothing, and BeginDrag(true) begins at once: no button is down
  // and no distance has been covered.
  source->SetDragMode(dmManual);
  source->OnStartDrag = [&](TObject*, TDragObject*& Object) {
    log.push_back("StartDrag");
    Object = &own;
  };
  headless->MoveMouse(130, 130);
  Application->RunUntilIdle();
  source->BeginDrag(true);
  EXPECT_TRUE(source->Dragging());
  Move(260, 120);
  // Drops at the pointer's last place. Unlike the release of a button it asks for no further
  // "move", so DragDrop follows "enter" directly.
  source->EndDrag(true);
  EXPECT_EQ(log, (std::vector<std::string>{"StartDrag", "Target over enter 10,10 (other source)",
                                           "DragDrop drag object 10,10", "EndDrag Target 10,10"}));
  // A control destroyed while dragged ends the drag without a word.
  source->BeginDrag(true);
  delete source;
  EXPECT_FALSE(Application->DragManager().Dragging());
  // Moves the pointer after the source is gone; the drag manager must no longer reach for it.
  Move(250, 130);
}

// ---------------------------------------------------------------------------------------------
// Docking

TEST_F(BehaviourTest, AControlDraggedOntoADockSiteIsDockedBesideTheNearestSide) {
  TForm* form = MakeForm();
  auto* site = Add<TCustomPanel>(form, {100, 20, 150, 150}, "Site");
  auto* other = Add<TCustomPanel>(form, {10, 100, 60, 60}, "Other");
  auto* box = Add<TBox>(form, {10, 10, 40, 30}, "Box", &log);
  // Both sites get the same handlers, and the entries carry the site's name, so the log tells
  // which one was asked.
  for (TCustomPanel* s : {site, other}) {
    s->SetDockSite(true);
    s->SetUseDockManager(true);
    s->OnGetSiteInfo = [this](TObject* S, TControl*, TRect&, TPoint, bool&) {
      log.push_back(static_cast<TComponent*>(S)->Name() + " GetSiteInfo");
    };
    s->OnDockOver = [this](TObject* S, TDragDockObject*, int, int, TDragState State, bool&) {
      static const char* const states[] = {"enter", "leave", "move"};
      log.push_back(static_cast<TComponent*>(S)->Name() + " DockOver " + states[State]);
    };
    s->OnDockDrop = [this](TObject* S, TDragDockObject* D, int, int) {
      log.push_back(static_cast<TComponent*>(S)->Name() + " DockDrop " + D->Control()->Name());
    };
    s->OnUnDock = [this](TObject* S, TControl* C, TWinControl* To, bool&) {
      log.push_back(static_cast<TComponent*>(S)->Name() + " UnDock " + C->Name() + " to " +
                    To->Name());
    };
  }
  // With dkDock a drag runs the dock events, such as OnStartDock and OnEndDock, in place of the
  // drag ones.
  box->SetDragKind(dkDock);
  box->SetDragMode(dmAutomatic);
  box->OnStartDock = [this](TObject*, TDragDockObject*&) { log.push_back("StartDock"); };
  box->OnEndDock = [this](TObject*, TObject* T, int, int) {
    log.push_back("EndDock " + std::string(T ? static_cast<TComponent*>(T)->Name() : "nil"));
  };

  // The first move of 10 pixels passes the drag threshold near the starting point. The second then
  // arrives at the goal with the drag already running.
  auto drag = [&](TPoint From, TPoint To) {
    headless->MoveMouse(From.X, From.Y);
    headless->Press();
    headless->MoveMouse(From.X + 10, From.Y);
    headless->MoveMouse(To.X, To.Y);
    headless->Release();
    AdvanceClock(*headless, 1000);
  };
  // Near the site's left edge (client x 6 of 148).
  drag(Centre(box), {100 + 100 + 1 + 6, 100 + 20 + 70});
  // A question to a site is a pair, GetSiteInfo and then DockOver. The release repeats it as
  // "move" before DockDrop, and EndDock closes the sequence.
  EXPECT_EQ(log,
            (std::vector<std::string>{"Box down", "StartDock", "Site GetSiteInfo",
                                      "Site DockOver enter", "Site GetSiteInfo",
                                      "Site DockOver move", "Site DockDrop Box", "EndDock Site"}));
  EXPECT_EQ(box->Parent(), site);
  EXPECT_EQ(box->HostDockSite(), site);
  EXPECT_EQ(box->Align(), alLeft);
  // The site has a border of 1 pixel, so its inside is 148 x 148 from (1, 1). The box keeps its
  // width of 40 and takes the full height.
  EXPECT_EQ(Str(box->BoundsRect()), "1,1 40x148");
  EXPECT_EQ(site->DockClientCount(), 1);

  // From there to the other site's bottom: the site it leaves is asked first and may keep it.
  log.clear();
  // Replaces the logging handler with one that refuses, so the drag below ends with "EndDock nil"
  // and the box stays where it was.
  site->OnUnDock = [this](TObject*, TControl*, TWinControl*, bool& Allow) {
    log.push_back("Site keeps it");
    Allow = false;
  };
  drag(Centre(box), {100 + 10 + 30, 100 + 100 + 55});
  EXPECT_EQ(box->Parent(), site);
  EXPECT_EQ(log.back(), "EndDock nil");
  site->OnUnDock = nullptr;
  log.clear();
  // The same drag again, now with no objection. Other is 60 high with 58 inside its border, and
  // the pointer is 55 below its top, so the bottom is nearest. The height of 30 is cut to half of
  // 58, which is 29, and the top becomes 1 + 58 - 29 = 30.
  drag(Centre(box), {100 + 10 + 30, 100 + 100 + 55});
  EXPECT_EQ(box->Parent(), other);
  EXPECT_EQ(box->Align(), alBottom);
  EXPECT_EQ(log.back(), "EndDock Other");
  EXPECT_EQ(site->DockClientCount(), 0);
  // Dropped where no site is, it stays (there are no floating dock windows).
  EXPECT_EQ(Str(box->BoundsRect()), "1,30 58x29");  // at most half the site
  log.clear();
  // Client (280, 10) is bare form, to the right of Site and away from Other.
  drag(Centre(box), {100 + 280, 100 + 10});
  EXPECT_EQ(box->Parent(), other);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "EndDock nil");
  // Docked beside a side, a control wider than half the site takes half of it.
  auto* wide = Add<TBox>(form, {80, 175, 120, 20}, "Wide", &log);
  wide->SetDragKind(dkDock);
  wide->SetDragMode(dmAutomatic);
  drag(Centre(wide), {100 + 100 + 1 + 141, 100 + 20 + 70});  // client x 141 of 148
  EXPECT_EQ(wide->Parent(), site);
  EXPECT_EQ(wide->Align(), alRight);
  // Half of 148 is 74, less than the width of 120, so the control takes 74 and starts at 1 + 148 -
  // 74 = 75.
  EXPECT_EQ(Str(wide->BoundsRect()), "75,1 74x148");
}

// ---------------------------------------------------------------------------------------------
// Focus and keys

TEST_F(BehaviourTest, TabMovesTheFocusInCreationOrderAndKeysReachTheFocusedControl) {
  TForm* form = MakeForm();
  auto* a = Add<TWindowBox>(form, {10, 10, 50, 30}, "A");
  auto* panel = Add<TWindowBox>(form, {100, 10, 150, 100}, "Panel");
  auto* b = Add<TWindowBox>(panel, {10, 10, 50, 30}, "B");
  auto* c = Add<TWindowBox>(form, {10, 150, 50, 30}, "C");
  // The panel itself drops out of the tab order, but B inside it is still reached.
  panel->SetTabStop(false);
  for (TWinControl* w : std::vector<TWinControl*>{a, panel, b, c}) {
    w->OnEnter = [this, w](TObject*) { log.push_back("enter " + w->Name()); };
    w->OnExit = [this, w](TObject*) { log.push_back("exit " + w->Name()); };
    w->OnKeyDown = [this, w](TObject*, Word& Key, TShiftState) {
      log.push_back(w->Name() + " down " + std::to_string(Key));
    };
    w->OnKeyPress = [this, w](TObject*, char& Key) {
      log.push_back(w->Name() + " press " + std::string(1, Key));
    };
    w->OnKeyUp = [this, w](TObject*, Word& Key, TShiftState) {
      log.push_back(w->Name() + " up " + std::to_string(Key));
    };
  }
  // The first Tab gives A the focus, since nothing had it, and the fourth wraps from C back to A.
  // No key entry appears, because moving the focus uses the Tab key up.
  for (int i = 0; i < 4; ++i) headless->TypeKey(VK_TAB);
  Application->RunUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"enter A", "exit A", "enter B", "exit B", "enter C",
                                           "exit C", "enter A"}));
  log.clear();
  // Going backwards from A wraps to C. The release of Shift therefore reaches a different control
  // from its press.
  headless->KeyDown(VK_SHIFT);
  headless->TypeKey(VK_TAB);
  headless->KeyUp(VK_SHIFT);
  Application->RunUntilIdle();
  // Shift itself is a key of the control that has the focus when it goes down or up.
  EXPECT_EQ(log, (std::vector<std::string>{"A down 16", "exit A", "enter C", "C up 16"}));
  // A press gives the focus to the window pressed; the keys go there.
  log.clear();
  ClickAt(Centre(b));
  // Sends both the key code 88 and the character, which arrive as down, press and up.
  headless->TypeKey('X', 'x');
  Application->RunUntilIdle();
  EXPECT_EQ(log,
            (std::vector<std::string>{"exit C", "enter B", "B down 88", "B press x", "B up 88"}));
  EXPECT_TRUE(b->Focused());
  // With KeyPreview the form sees the key first and may swallow it.
  log.clear();
  form->SetKeyPreview(true);
  form->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
    log.push_back("form down " + std::to_string(Key));
    // Setting Key to 0 stops the key before it reaches B. This handler covers only the press of
    // the key, so B still gets "up 81".
    if (Key == 'Q') Key = 0;
  };
  headless->TypeKey('Q');
  // W is left held here, and its release is sent further down, once the form has handlers for
  // releases as well.
  headless->KeyDown('W');
  Application->RunUntilIdle();
  EXPECT_EQ(log,
            (std::vector<std::string>{"form down 81", "B up 81", "form down 87", "B down 87"}));
  // Releases and characters go to the form first as well, and it may swallow them.
  log.clear();
  form->OnKeyPress = [this](TObject*, char& Key) {
    log.push_back(std::string("form press ") + Key);
    if (Key == 'e') Key = 0;
  };
  form->OnKeyUp = [this](TObject*, Word& Key, TShiftState) {
    log.push_back("form up " + std::to_string(Key));
    if (Key == 'E') Key = 0;
  };
  headless->KeyUp('W');
  // B sees only "down 69" of this key, because the form swallows both its character and its
  // release. R passes through in full for comparison.
  headless->TypeKey('E', 'e');
  headless->TypeKey('R', 'r');
  Application->RunUntilIdle();
  EXPECT_EQ(log,
            (std::vector<std::string>{"form up 87", "B up 87", "form down 69", "B down 69",
                                      "form press e", "form up 69", "form down 82", "B down 82",
                                      "form press r", "B press r", "form up 82", "B up 82"}));
  // A control inside a hidden or disabled window cannot take the focus.
  EXPECT_TRUE(b->CanFocus());
  // B itself stays visible and enabled; CanFocus has to look at its parents as well.
  panel->SetVisible(false);
  EXPECT_FALSE(b->CanFocus());
  panel->SetVisible(true);
  panel->SetEnabled(false);
  EXPECT_FALSE(b->CanFocus());
  panel->SetEnabled(true);
  // A focused control that goes leaves no focus behind.
  delete b;
  EXPECT_EQ(form->ActiveControl(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Scaling

class TScaledForm : public TForm {
 public:
  using TForm::TForm;
};

TEST_F(BehaviourTest, AFormLaidOutAt96IsScaledToTheScreensResolutionUnlessScaledIsOff) {
  // The static variable makes the registration happen once per run of the program, even if the
  // test body runs again. The comma gives it a value to store.
  static const bool registered = (RegisterClass<TScaledForm, TForm>("TScaledForm"), true);
  (void)registered;
  // The odd sizes, such as 201, 101 and 21, bring out the rounding. %SCALED% stands where each row
  // puts its own setting. Q asks for 3,3 but is aligned left, so it ends at 1,1 inside the border.
  const char* text =
      "object F: TScaledForm\n"
      "  Left = 50\n  Top = 60\n  BorderStyle = bsNone\n"
      "  ClientWidth = 300\n  ClientHeight = 201\n  Font.Height = -11\n"
      "  PixelsPerInch = 96\n  %SCALED%\n  TextHeight = 13\n"
      "  object P: TCustomPanel\n    Left = 10\n    Top = 21\n    Width = 101\n    Height = 50\n"
      "    Constraints.MaxWidth = 200\n"
      "    object Q: TCustomPanel\n      Left = 3\n      Top = 3\n      Width = 20\n"
      "      Height = 20\n      Align = alLeft\n    end\n  end\nend\n";
  // At 144 the factor is 1.5: 201 becomes 301.5 and rounds to 302, and the font height -16.5
  // rounds to -17. At 120 it is 1.25, so 12.5 becomes 13. The border of 1 does not grow, which
  // makes the inner height 75 - 2 = 73. With Scaled off the form stays at 96 whatever the screen
  // has.
  const struct {
    int ppi;
    bool scaled;
    const char* form;   // client area
    const char* panel;  // bounds
    const char* inner;
    int fontHeight;
    int maxWidth;
    int ppiAfter;
  } cases[] = {
      {96, true, "0,0 300x201", "10,21 101x50", "1,1 20x48", -11, 200, 96},
      {144, true, "0,0 450x302", "15,32 152x75", "1,1 30x73", -17, 300, 144},
      {144, false, "0,0 300x201", "10,21 101x50", "1,1 20x48", -11, 200, 96},
      {120, true, "0,0 375x251", "13,26 126x63", "1,1 25x61", -14, 250, 120},
  };
  for (const auto& c : cases) {
    headless->SetPixelsPerInch(c.ppi);
    auto* form = new TScaledForm(Application);
    std::string source = text;
    // 8 is the length of the marker "%SCALED%". The change is made in a copy, so the next row
    // finds the marker again.
    source.replace(source.find("%SCALED%"), 8,
                   std::string("Scaled = ") + (c.scaled ? "True" : "False"));
    ReadForm(form, source, "scaled.lfm");
    auto* panel = static_cast<TControl*>(form->FindComponent("P"));
    // Q lies inside P but belongs to the form, so the form finds it by name. The casts are
    // unchecked and rely on the names in the text above.
    auto* inner = static_cast<TControl*>(form->FindComponent("Q"));
    EXPECT_EQ(Str(form->ClientRect()), c.form) << c.ppi;
    EXPECT_EQ(form->Left(), 50) << c.ppi;  // the form keeps its place
    EXPECT_EQ(Str(panel->BoundsRect()), c.panel) << c.ppi;
    EXPECT_EQ(Str(inner->BoundsRect()), c.inner) << c.ppi;
    EXPECT_EQ(form->Font()->Height(), c.fontHeight) << c.ppi;
    EXPECT_EQ(panel->Constraints()->MaxWidth(), c.maxWidth) << c.ppi;
    EXPECT_EQ(form->PixelsPerInch(), c.ppiAfter) << c.ppi;
    delete form;
  }
}

TEST(MulDivTest, RoundsToNearestWithHalvesAwayFromZero) {
  // 3 * 3 / 2 is 4.5 and gives 5, and -11 * 3 / 2 is -16.5 and gives -17. Division by zero gives
  // -1. A result too large for an int is held at 2147483647.
  const struct {
    int n, m, d, result;
  } cases[] = {{3, 3, 2, 5}, {-11, 3, 2, -17}, {5, 1, 2, 3},  {-5, 1, 2, -3},
               {4, 1, 3, 1}, {7, -1, 2, -4},   {7, 1, 0, -1}, {2147483647, 2, 1, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.n, c.m, c.d), c.result) << c.n << "*" << c.m;
}

// ---------------------------------------------------------------------------------------------
// Published properties

class TEventForm : public TForm {
 public:
  using TForm::TForm;
  // The parameters must be those of the mouse event, since binding a name to an event checks them.
  void FormMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    calls.push_back("mouse down " + std::to_string(X) + "," + std::to_string(Y));
  }
  void FormKeyDown(TObject*, Word& Key, TShiftState) {
    calls.push_back("key " + std::to_string(Key));
  }
  // Takes just a Sender, so it fits both an action's OnExecute and a menu item's OnClick. Sender
  // must be a component, as the cast is unchecked.
  void DoIt(TObject* Sender) {
    calls.push_back("execute " + static_cast<TComponent*>(Sender)->Name());
  }
  std::vector<std::string> calls;
};

// Maps the names used in form text to the methods and must run before such text is read. Repeated
// calls register nothing further.
void RegisterEventForm() {
  static const bool registered = (RegisterClass<TEventForm, TForm>("TEventForm")
                                      .Method("FormMouseDown", &TEventForm::FormMouseDown)
                                      .Method("FormKeyDown", &TEventForm::FormKeyDown)
                                      .Method("DoIt", &TEventForm::DoIt),
                                  true);
  (void)registered;
}

TEST_F(BehaviourTest, AFormStoringThePlatformsPropertiesLoadsWhateverTheirCase) {
  RegisterEventForm();
  auto* form = new TEventForm(Application);
  // Names in mixed case, such as ONKEYDOWN, Dragkind and dragmode, must find the same properties.
  // Action = Act stands before Act is declared, so the reference can be resolved only after the
  // later objects are read.
  ReadForm(form,
           "object F: TEventForm\n"
           "  BorderStyle = bsNone\n  ClientWidth = 200\n  ClientHeight = 100\n"
           "  Action = Act\n  KeyPreview = True\n  Scaled = True\n  HelpContext = 7\n  DockSite = "
           "False\n"
           "  OnMouseDown = FormMouseDown\n  ONKEYDOWN = FormKeyDown\n"
           "  object Actions: TActionList\n    object Act: TAction\n      Caption = 'Go'\n"
           "      Checked = True\n      Hint = 'go!'\n      OnExecute = DoIt\n    end\n  end\n"
           "  object Menu: TPopupMenu\n    object MenuItem: TMenuItem\n      Caption = '&Go'\n"
           "      OnClick = DoIt\n    end\n  end\n"
           "  object P: TCustomPanel\n    Left = 5\n    Top = 5\n    Width = 100\n"
           "    Height = 50\n    Anchors = [akLeft, akTop, akRight]\n"
           "    Constraints.MinWidth = 10\n    Cursor = crHandPoint\n    DragCursor = crNo\n"
           "    Dragkind = dkDock\n    dragmode = dmAutomatic\n    Enabled = True\n"
           "    FullRepaint = False\n    Locked = True\n    PopupMenu = Menu\n"
           "    UseDockManager = True\n    HelpContext = 3\n  end\n"
           "end\n",
           "all.lfm");
  auto* panel = static_cast<TCustomPanel*>(form->FindComponent("P"));
  auto* act = static_cast<TAction*>(form->FindComponent("Act"));
  EXPECT_EQ(form->Action(), act);
  EXPECT_EQ(act->ActionList(), form->FindComponent("Actions"));
  EXPECT_EQ(static_cast<TActionList*>(form->FindComponent("Actions"))->ActionCount(), 1);
  // The text gives the form no hint of its own; this one comes from the action.
  EXPECT_EQ(form->Hint(), "go!");
  EXPECT_EQ(panel->Anchors(), (TAnchors{akLeft, akTop, akRight}));
  EXPECT_EQ(panel->Constraints()->MinWidth(), 10);
  EXPECT_EQ(panel->Cursor(), crHandPoint);
  EXPECT_EQ(panel->DragCursor(), crNo);
  EXPECT_EQ(panel->DragKind(), dkDock);
  EXPECT_EQ(panel->DragMode(), dmAutomatic);
  EXPECT_FALSE(panel->FullRepaint());
  EXPECT_TRUE(panel->Locked());
  EXPECT_EQ(panel->PopupMenu(), form->FindComponent("Menu"));
  EXPECT_EQ(panel->HelpContext(), 3);
  EXPECT_EQ(form->HelpContext(), 7);
  EXPECT_TRUE(form->KeyPreview());
  ASSERT_EQ(static_cast<TPopupMenu*>(form->FindComponent("Menu"))->Count(), 1);
  // The typed events are bound to the methods with their parameters.
  Word key = 65;
  // The handlers are called directly, to check the binding apart from any input. Key has to be a
  // variable because the event takes it by reference.
  form->OnKeyDown(form, key, {});
  form->OnMouseDown(form, mbLeft, {}, 3, 4);
  // Runs the form's action with the form as Sender, which also shows that the form took the name F
  // from the text.
  form->Click();
  static_cast<TPopupMenu*>(form->FindComponent("Menu"))->Items(0)->Click();
  EXPECT_EQ(form->calls, (std::vector<std::string>{"key 65", "mouse down 3,4", "execute F",
                                                   "execute MenuItem"}));
  // A method whose parameters do not fit the event is refused at its place.
  auto* other = new TEventForm(Application);
  try {
    // FormMouseDown is registered, so the name is found and the refusal comes from its parameters.
    // The assignment stands on the second line of the text, which is the line the error must
    // report.
    ReadForm(other, "object G: TEventForm\n  OnKeyDown = FormMouseDown\nend\n", "bad.lfm");
    FAIL() << "no error";
  } catch (const EFormError& e) {
    EXPECT_EQ(e.Line(), 2) << e.what();
    EXPECT_NE(std::string(e.what()).find("does not have the parameters"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace lyth
