// What the components publish of the platform (each exactly its own list, so a form storing any
// of them loads and nothing else does), and the demo's form scaled to the screen's resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo/Main.h"
#include "platform/components/Published.h"
#include "platform/controls/Forms.h"
#include "platform/headless/HeadlessBackend.h"

namespace lyth {
namespace {

// Gathers the property names of a class into a sorted set, so two lists compare equal whatever
// order their names come in. A name listed twice counts once, and names differing in case count as
// different: "Dragkind" and "DragKind" would not match here.
std::set<std::string> Published(const TClassInfo* Info) {
  std::set<std::string> names;
  for (const TPropInfo* p : Info->Properties()) names.insert(p->Name);
  return names;
}

TEST(PublishedTest, EachComponentPublishesExactlyItsList) {
  RegisterLythPanel();
  RegisterLythTitleBar();
  RegisterLythButton();
  RegisterLythLabel();
  RegisterLythCheckBox();
  RegisterLythRadioButton();
  // The 33 names the check box and the radio button share. Each then adds its own to a copy: the
  // check box ends with 35, the radio button with 34, since it has no "Constraints".
  const std::set<std::string> toggles = {
      "Name",       "Tag",          "Left",        "Top",       "Action",         "Anchors",
      "Cursor",     "DragCursor",   "DragMode",    "Enabled",   "Height",         "Hint",
      "PopupMenu",  "ShowHint",     "Visible",     "Width",     "OnContextPopup", "OnDblClick",
      "OnDragDrop", "OnDragOver",   "OnEndDock",   "OnEndDrag", "OnMouseDown",    "OnMouseMove",
      "OnMouseUp",  "OnStartDock",  "OnStartDrag", "AutoSize",  "Caption",        "Checked",
      "CheckedMap", "UncheckedMap", "OnClick"};
  std::set<std::string> checkBox = toggles, radioButton = toggles;
  checkBox.insert({"DragKind", "Constraints"});
  radioButton.insert("Dragkind");  // so spelt; the loader matches it regardless of case
  const struct {
    const TClassInfo* info;
    std::set<std::string> names;
  } cases[] = {
      {ClassInfoOf<TLythTitleBar>(),
       {"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Bar", "Caption",
        "MoveObject", "ShowHint", "Visible", "OnClick", "OnDblClick"}},
      {ClassInfoOf<TLythPanel>(),
       {"Name",           "Tag",         "Left",          "Top",
        "Width",          "Height",      "Cursor",        "Hint",
        "HelpContext",    "Align",       "Anchors",       "BevelWidth",
        "Constraints",    "DockSite",    "DragCursor",    "DragKind",
        "DragMode",       "Enabled",     "FullRepaint",   "Locked",
        "PopupMenu",      "ShowHint",    "Texture",       "UseDockManager",
        "Visible",        "OnCanResize", "OnClick",       "OnConstrainedResize",
        "OnContextPopup", "OnDblClick",  "OnDockDrop",    "OnDockOver",
        "OnDragDrop",     "OnDragOver",  "OnEndDock",     "OnEndDrag",
        "OnEnter",        "OnExit",      "OnGetSiteInfo", "OnMouseDown",
        "OnMouseMove",    "OnMouseUp",   "OnResize",      "OnStartDock",
        "OnStartDrag",    "OnUnDock"}},
      {ClassInfoOf<TLythButton>(),
       {"Name",        "Tag",         "Left",       "Top",         "Action",
        "Anchors",     "Constraints", "Cursor",     "DragCursor",  "DragKind",
        "DragMode",    "Enabled",     "Height",     "Hint",        "PopupMenu",
        "ShowHint",    "Visible",     "Width",      "OnClick",     "OnContextPopup",
        "OnDblClick",  "OnDragDrop",  "OnDragOver", "OnEndDock",   "OnEndDrag",
        "OnMouseDown", "OnMouseMove", "OnMouseUp",  "OnStartDock", "OnStartDrag",
        "AutoSize",    "ButtonMap"}},
      {ClassInfoOf<TLythLabel>(),
       {"Name",           "Tag",         "Left",       "Top",         "Cursor",      "Hint",
        "Align",          "Anchors",     "DragCursor", "DragKind",    "DragMode",    "Enabled",
        "Height",         "PopupMenu",   "ShowHint",   "Visible",     "Width",       "OnClick",
        "OnContextPopup", "OnDblClick",  "OnDragDrop", "OnDragOver",  "OnEndDock",   "OnEndDrag",
        "OnMouseDown",    "OnMouseMove", "OnMouseUp",  "OnStartDock", "OnStartDrag", "Alignment",
        "AutoSize",       "Caption",     "Layout"}},
      {ClassInfoOf<TLythCheckBox>(), checkBox},
      {ClassInfoOf<TLythRadioButton>(), radioButton},
  };
  // The null check comes first because Published reads through the pointer. Equality of the two
  // sets catches both a name that is missing and one that should not be there, and the class name
  // in the message tells which row failed.
  for (const auto& c : cases) {
    ASSERT_NE(c.info, nullptr);
    EXPECT_EQ(Published(c.info), c.names) << c.info->Name();
  }
  // Neither the title bar nor the button has an Align a form could set.
  EXPECT_EQ(ClassInfoOf<TLythTitleBar>()->FindProperty("Align"), nullptr);
  // Looking up "align" in lower case is no accident of spelling: the next line finds "DragKind" as
  // "dragkind", so the lookup ignores case and the null result means there is no such property.
  EXPECT_EQ(ClassInfoOf<TLythButton>()->FindProperty("align"), nullptr);
  EXPECT_NE(ClassInfoOf<TLythButton>()->FindProperty("dragkind"), nullptr);
}

// The demo's form on a screen of the given resolution.
class ScaledDemoTest : public ::testing::Test {
 protected:
  // Installs a headless backend at the given resolution, then shows the form. The resolution is
  // set before Initialize and before the form is made, so both see it. The unscaled form is built
  // by hand because SetScaled(false) has to come between the constructor and AfterConstruction.
  void Start(int PixelsPerInch, bool Scaled = true) {
    auto owned = std::make_unique<THeadlessBackend>();
    headless = owned.get();
    headless->SetPixelsPerInch(PixelsPerInch);
    SetBackend(std::move(owned));
    Application->Initialize();
    if (Scaled) {
      Application->CreateForm(MainForm);
    } else {
      RegisterMainForm();
      MainForm = new TMainForm(Application);
      MainForm->SetScaled(false);
      MainForm->AfterConstruction();
    }
    MainForm->Show();
    Application->RunUntilIdle();
  }
  // Runs after each test and is also called in the middle of one, so it must leave everything
  // ready for another Start and must bear being run again.
  void TearDown() override {
    Application->Reset();
    SetBackend(nullptr);
    MainForm = nullptr;
  }
  // Copies the presented rows, three bytes a pixel, without the slack between them. The copy is
  // needed because the 96 ppi test keeps these bytes after the backend that showed them has been
  // replaced.
  std::vector<std::uint8_t> Pixels() const {
    TPixelView v = headless->PresentedPixels(MainForm->NativeWindow());
    std::vector<std::uint8_t> out;
    for (int y = 0; y < v.Height; ++y) out.insert(out.end(), v.Row(y), v.Row(y) + v.Width * 3);
    return out;
  }
  // Borrowed: SetBackend takes the owning pointer in Start, and TearDown replaces that backend.
  THeadlessBackend* headless = nullptr;
};

// Shows the form twice in one test, first with scaling off, then on, with a full TearDown between.
// The pixels are compared with == inside EXPECT_TRUE, so a failure does not print two vectors of
// 375 x 344 x 3 = 387000 bytes.
TEST_F(ScaledDemoTest, At96NothingChangesByteForByte) {
  Start(96, false);
  const std::vector<std::uint8_t> unscaled = Pixels();
  TearDown();
  Start(96);
  EXPECT_EQ(MainForm->ClientWidth(), 375);
  EXPECT_EQ(MainForm->ClientHeight(), 344);
  EXPECT_TRUE(Pixels() == unscaled);
}

// The factor is 144 / 96 = 1.5, applied to the size checked at 96: the client width 375 gives
// 562.5, which rounds up to 563, and the height 344 gives 516 exactly.
TEST_F(ScaledDemoTest, At144EverythingButThePicturesIsScaledByOneAndAHalf) {
  Start(144);
  EXPECT_EQ(MainForm->PixelsPerInch(), 144);
  EXPECT_EQ(MainForm->Left(), 133);  // the window keeps its place
  EXPECT_EQ(MainForm->ClientWidth(), 563);
  EXPECT_EQ(MainForm->ClientHeight(), 516);
  EXPECT_EQ(MainForm->LythPanel1->Width(), 563);
  EXPECT_EQ(MainForm->LythPanel1->Height(), 516);
  EXPECT_EQ(MainForm->TitleBar->Height(), 48);
  EXPECT_EQ(MainForm->TitleBar->Width(), 561);
  // A font height keeps its sign when scaled: this one is positive, those of the label and the
  // check box below are negative.
  EXPECT_EQ(MainForm->TitleBar->Caption()->Font()->Height(), 38);
  EXPECT_EQ(MainForm->TitleBar->Caption()->Left(), 15);
  EXPECT_EQ(MainForm->TitleBar->Bar()->Top(), 12);
  EXPECT_EQ(MainForm->TitleBar->Bar()->Height(), 23);
  EXPECT_EQ(MainForm->TitleBar->Bar()->SideFade(), 8);
  // The buttons keep their pictures' sizes at their scaled places.
  EXPECT_EQ(MainForm->LythButton2->Left(), 516);
  EXPECT_EQ(MainForm->LythButton2->Top(), 9);
  EXPECT_EQ(MainForm->LythButton2->Width(), 25);
  EXPECT_EQ(MainForm->LythButton1->Width(), 56);
  EXPECT_EQ(MainForm->LythLabel1->Left(), 24);
  EXPECT_EQ(MainForm->LythLabel1->Top(), 48);
  // The captions' fonts are scaled; the labels size themselves to them.
  EXPECT_EQ(MainForm->LythLabel1->Caption()->Font()->Height(), -53);
  EXPECT_EQ(MainForm->LythCheckBox1->Caption()->Font()->Height(), -24);
  // The panel's texture is not scaled.
  EXPECT_EQ(MainForm->LythPanel1->Texture()->Width(), 128);
  // The snapshot is compared with nothing here; it comes last, after the sizes have been checked.
  headless->SnapshotWindow(MainForm->NativeWindow(), "demo_144ppi.png");
}

}  // namespace
}  // namespace lyth
