// The accessible tree without any bus: what a screen reader would be told of the demo, how it
// follows clicks, keys and hints, and its actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/Main.h"
#include "lyth/platform/backend/Keys.h"
#include "lyth/platform/framework/Accessible.h"
#include "lyth/platform/framework/Forms.h"
#include "tests/support/DemoTest.h"
#include "tests/support/Headless.h"

namespace lyth {
namespace {

using lyth::testing::AdvanceClock;
using lyth::testing::CentreOf;

// Spells a state set as words in enumerator order, separated by single spaces, so a set holding
// visible and showing gives "visible showing" whatever order they were added in. The names array
// is indexed by the enumerator's value: its nine entries must stay in step with TAccessibleState.
std::string States(TAccessibleStates S) {
  static const char* names[] = {"enabled", "sensitive", "visible", "showing", "focusable",
                                "focused", "checkable", "checked", "active"};
  std::string out;
  // The loop ends at asActive, so a state declared after it would be left out of the text until
  // both this bound and the array grow.
  for (int i = 0; i <= int(asActive); ++i)
    if (S.Contains(TAccessibleState(i))) out += std::string(out.empty() ? "" : " ") + names[i];
  return out;
}

// One line an object: role, name, states, actions, and its children indented below it.
void Dump(const TAccessibleTree& Tree, std::uint32_t Id, int Depth, std::vector<std::string>& Out) {
  const TAccessibleNode* n = Tree.Find(Id);
  // A fatal assertion needs a function returning void, which is why the lines go out through Out.
  // It leaves this call alone: a missing child loses its own subtree while the caller goes on with
  // the next one.
  ASSERT_NE(n, nullptr);
  std::string line = std::string(std::size_t(Depth) * 2, ' ') + AccessibleRoleName(n->Info.Role) +
                     " \"" + n->Info.Name + "\" [" + States(n->Info.States) + "]";
  for (const std::string& a : n->Info.Actions) line += " " + a;
  Out.push_back(line);
  // Children follow their parent at once, in the tree's order, each level two spaces deeper: the
  // application at 0, the form at 2, the panel at 4 and its controls at 6.
  for (std::uint32_t c : n->Children) Dump(Tree, c, Depth + 1, Out);
}

// Renders one event as a short line that the tests compare literally, such as "LythPanel1 -#12@3"
// for child 12 leaving index 3. Names are looked up when this runs, which is after the refresh
// that produced the event.
std::string Describe(const TAccessibleTree& Tree, const TAccessibleEvent& E) {
  const auto name = [&](std::uint32_t Id) {
    const TAccessibleNode* n = Tree.Find(Id);
    // A node without a control prints as "root"; an id the tree does not know falls through to its
    // number, such as "#12".
    if (n) return n->Control ? n->Control->Name() : std::string("root");
    std::string unknown = "#";
    unknown += std::to_string(Id);
    return unknown;
  };
  switch (E.Change) {
    case TAccessibleChange::ChildAdded:
      return name(E.Object) + " +" + name(E.Child) + "@" + std::to_string(E.Index);
    case TAccessibleChange::ChildRemoved:
      // The removed child is written by number, so the line does not depend on its node still
      // being found.
      return name(E.Object) + " -#" + std::to_string(E.Child) + "@" + std::to_string(E.Index);
    case TAccessibleChange::NameChanged:
      return name(E.Object) + " name " + E.Text;
    case TAccessibleChange::DescriptionChanged:
      return name(E.Object) + " description " + E.Text;
    case TAccessibleChange::StateChanged:
      // The single state is wrapped in a set of one so that States supplies the same word as in
      // the dump.
      return name(E.Object) + " " + States(TAccessibleStates{E.State}) + (E.On ? " on" : " off");
    case TAccessibleChange::Focused:
      return name(E.Object) + " focus";
  }
  return "?";
}

class AccessibleDemoTest : public lyth::testing::DemoFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, since the tree is read from the running demo. The first refresh
    // must report nothing: it sets the baseline against which later changes are told.
    DemoFixture::SetUp();
    EXPECT_TRUE(tree.Refresh().empty());
  }
  // Each call uses up what it reports: the next one lists just what changed since. A test can
  // therefore also call it to discard events it does not care about.
  std::vector<std::string> Changes() {
    std::vector<std::string> out;
    for (const TAccessibleEvent& e : tree.Refresh()) out.push_back(Describe(tree, e));
    return out;
  }
  void Key(Word K, char C = 0) {
    headless->TypeKey(K, C);
    Application->RunUntilIdle();
  }
  // An unknown control gives the largest id rather than 0, because 0 is the root and would be
  // mistaken for a real object.
  std::uint32_t Id(const TControl* C) const {
    const TAccessibleNode* n = tree.FindControl(C);
    return n ? n->Id : ~0u;
  }

  TAccessibleTree tree{"Demo"};
};

TEST_F(AccessibleDemoTest, EveryWindowAndControlHasItsRoleNameStatesAndActions) {
  std::vector<std::string> lines;
  Dump(tree, 0, 0, lines);
  const std::string on = "enabled sensitive visible showing";
  const std::string tab = on + " focusable";
  const std::vector<std::string> expected = {
      "application \"Demo\" [" + on + "]",
      "  frame \"MainForm\" [" + on + " active]",
      "    panel \"\" [" + on + "]",
      "      title bar \"Verane's Lyth Pack Demo\" [" + on + "]",
      "      push button \"This is the default TLythButton\" [" + tab + "] click",
      "      push button \"Exit\" [" + tab + "] click",
      "      label \"Here is the Lyth Pack\" [" + on + "]",
      "      label \"Not Anti-Aliased\" [" + on + "]",
      "      check box \"Set Anti-Aliased\" [" + tab + " checkable] toggle",
      "      radio button \"0% Opacity\" [" + tab + " checkable] click",
      "      radio button \"25% Opacity\" [" + tab + " checkable] click",
      "      radio button \"50% Opacity\" [" + tab + " checkable] click",
      "      radio button \"75% Opacity\" [" + tab + " checkable] click",
      "      radio button \"100% Opacity\" [" + tab + " checkable checked] click",
      "      label \"Opacity\" [" + on + "]",
      "      label \"Shadow\" [" + on + "]",
      "      label \"Shadow\" [" + on + "]",
      "      label \"Shadow\" [" + on + "]",
      "      label \"Shadow\" [" + on + "]",
      "      label \"Shadow\" [" + on + "]",
      "      label \"Shadow\" [" + on + "]",
  };
  // Whole vectors are compared, so a control added, removed or reordered in the demo fails here
  // even if the other lines still match.
  EXPECT_EQ(lines, expected);
  // Descriptions are the hints; extents are screen pixels.
  const TAccessibleNode* check = tree.FindControl(MainForm->LythCheckBox1);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->Info.Description, "Here is an TLythCheckBox");
  const TPoint p = MainForm->LythCheckBox1->ClientToScreen({0, 0});
  EXPECT_EQ(check->Extents, (TRect{p.X, p.Y, p.X + MainForm->LythCheckBox1->Width(),
                                   p.Y + MainForm->LythCheckBox1->Height()}));
  EXPECT_EQ(tree.FindControl(MainForm)->Extents, MainForm->BoundsRect());
  // The search from the root must end at the innermost object, the check box itself, and not at
  // the form or panel that also contain the point.
  EXPECT_EQ(tree.At(0, CentreOf(MainForm->LythCheckBox1)), check);
  EXPECT_EQ(tree.At(0, CentreOf(MainForm->LythLabel3))->Control, MainForm->LythLabel3);
  // The screen's corner lies outside the window, and the root does not stand in as an answer.
  EXPECT_EQ(tree.At(0, {0, 0}), nullptr);
  // Nothing changed, nothing to tell.
  EXPECT_TRUE(Changes().empty());
}

TEST_F(AccessibleDemoTest, ActionsClickAndTheTreeFollowsClicksKeysAndHints) {
  TMainForm* f = MainForm;
  // The check box's action toggles it, as a click does: its state and the label's text change.
  const TAccessibleNode* check = tree.FindControl(f->LythCheckBox1);
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(tree.DoAction(check->Id, 0));
  // The check box has one action, at index 0, so index 1 is refused; the label has none, so even 0
  // is.
  EXPECT_FALSE(tree.DoAction(check->Id, 1));
  EXPECT_FALSE(tree.DoAction(Id(f->LythLabel2), 0));
  Application->RunUntilIdle();
  EXPECT_TRUE(f->LythCheckBox1->Checked());
  // Events come in tree order, not in order of cause: the label is the panel's child 4 and the
  // check box child 5, so the label's new name is told first.
  EXPECT_EQ(Changes(),
            (std::vector<std::string>{"LythLabel2 name Anti-Aliased", "LythCheckBox1 checked on"}));
  EXPECT_EQ(tree.FindControl(f->LythLabel2)->Info.Name, "Anti-Aliased");
  // Keys: the focus moves, and the radio group's check with the arrows.
  Key(VK_TAB);
  EXPECT_EQ(Changes(), (std::vector<std::string>{"LythButton1 focused on", "LythButton1 focus"}));
  // The keys from here to the arrow share one refresh, so the stops passed on the way leave no
  // events; the net change runs from the first button to the fourth radio button, with the focus
  // event after the state changes.
  Key(VK_TAB);
  Key(VK_TAB);
  Key(VK_TAB);
  Key(VK_UP);
  EXPECT_EQ(Changes(),
            (std::vector<std::string>{"LythButton1 focused off", "LythRadioButton4 focused on",
                                      "LythRadioButton4 checked on", "LythRadioButton5 checked off",
                                      "LythRadioButton4 focus"}));
  // A focused control grabbed from the tree; a label cannot take the focus.
  EXPECT_TRUE(tree.GrabFocus(Id(f->LythButton2)));
  EXPECT_EQ(f->FocusedControl(), f->LythButton2);
  EXPECT_FALSE(tree.GrabFocus(Id(f->LythLabel1)));
  Changes();
  // The hint balloon is a tool tip of its control while it shows.
  const TPoint p = CentreOf(f->LythLabel4);
  headless->MoveMouse(p.X, p.Y);
  AdvanceClock(*headless, 600);
  ASSERT_TRUE(Application->HintShowing());
  const std::vector<std::string> shown = Changes();
  // Fatal, because both elements are indexed below.
  ASSERT_EQ(shown.size(), 2u);
  // The balloon joins the root after the form, which holds index 0; hence the last child here and
  // "@1" below.
  const TAccessibleNode* tip = tree.Find(tree.Root().Children.back());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->Info.Role, TAccessibleRole::ToolTip);
  EXPECT_EQ(tip->Info.Name, "Default shadow");
  EXPECT_EQ(tip->ToolTipOf, f->LythLabel4);
  EXPECT_EQ(shown[0], "root +" + tip->Control->Name() + "@1");
  EXPECT_EQ(shown[1], tip->Control->Name() + " showing on");
  Key(VK_ESCAPE);
  EXPECT_EQ(Changes(), (std::vector<std::string>{"root -#" + std::to_string(tip->Id) + "@1"}));
  // A control that goes is taken out of its parent; a new one comes in at its place.
  const std::uint32_t label = Id(f->LythLabel9);
  delete f->LythLabel9;
  f->LythLabel9 = nullptr;
  // Before the next refresh the node is still found, but its control pointer is already cleared.
  EXPECT_EQ(tree.Find(label)->Control, nullptr);
  // Counting the panel's rows in the first test from the title bar at 0, the last "Shadow" label
  // is at 17.
  EXPECT_EQ(Changes(), (std::vector<std::string>{"LythPanel1 -#" + std::to_string(label) + "@17"}));
  f->LythLabel1->SetVisible(false);
  f->LythLabel1->SetHint("Gone");
  // The hint was set last but is told first: an object's description comes before its states.
  // Hiding the label also ends showing, so one call gives two state events.
  EXPECT_EQ(Changes(),
            (std::vector<std::string>{"LythLabel1 description Gone", "LythLabel1 visible off",
                                      "LythLabel1 showing off"}));
}

}  // namespace
}  // namespace lyth
