// What the components publish of the platform (each exactly its own list, so a form storing any
// of them loads and nothing else does), and the demo's form scaled to the screen's resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/Main.h"
#include "lyth/controls/LythComponents.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/Headless.h"

namespace lyth {
namespace {

// Only the names are compared, not the order they are registered in. The set tells upper from
// lower case, so the lists below must be spelt exactly as the components register them.
std::set<std::string> Published(const TClassInfo* Info) {
  std::set<std::string> names;
  for (const TPropInfo* p : Info->Properties()) names.insert(p->Name);
  return names;
}

TEST(PublishedTest, EachComponentPublishesExactlyItsList) {
  // The class records are asked for below, so the registration has to come first.
  RegisterLythComponents();
  const std::set<std::string> toggles = {
      "Name",       "Tag",          "Left",        "Top",       "Action",         "Anchors",
      "Cursor",     "DragCursor",   "DragMode",    "Enabled",   "Height",         "Hint",
      "PopupMenu",  "ShowHint",     "Visible",     "Width",     "OnContextPopup", "OnDblClick",
      "OnDragDrop", "OnDragOver",   "OnEndDock",   "OnEndDrag", "OnMouseDown",    "OnMouseMove",
      "OnMouseUp",  "OnStartDock",  "OnStartDrag", "AutoSize",  "Caption",        "Checked",
      "CheckedMap", "UncheckedMap", "OnClick",     "OnChange"};
  // Each toggle starts from the common list and adds what only it publishes. DragKind and
  // Constraints go to the check box, while the radio button gets the one name and no Constraints.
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
        "AutoSize",       "Caption",     "Layout",     "OnChange"}},
      {ClassInfoOf<TLythCheckBox>(), checkBox},
      {ClassInfoOf<TLythRadioButton>(), radioButton},
  };
  for (const auto& c : cases) {
    // A null record would be dereferenced in the next two lines, so the test stops here instead.
    ASSERT_NE(c.info, nullptr);
    // Comparing whole sets fails in both directions: on a name that is missing and on one
    // published beyond the list.
    EXPECT_EQ(Published(c.info), c.names) << c.info->Name();
  }
  // Neither the title bar nor the button has an Align a form could set.
  EXPECT_EQ(ClassInfoOf<TLythTitleBar>()->FindProperty("Align"), nullptr);
  EXPECT_EQ(ClassInfoOf<TLythButton>()->FindProperty("align"), nullptr);
  // This button property is listed as DragKind, so finding it in lower case shows that the lookup
  // ignores case. The null results above therefore mean that Align is absent, not that it was
  // spelt differently.
  EXPECT_NE(ClassInfoOf<TLythButton>()->FindProperty("dragkind"), nullptr);
}

// The events the README's table of components names for each class ("| `TLythLabel` | ... |
// `Caption`, ..., `OnChange` |").
std::map<std::string, std::vector<std::string>> ReadmeEvents() {
  // A file that can't be opened yields no lines and so an empty map, which the caller's check on
  // the number of classes catches.
  std::ifstream in(std::string(LYTH_SOURCE_DIR) + "/README.md");
  std::map<std::string, std::vector<std::string>> events;
  // The greedy middle part runs as far as it can, so the second group is the last cell of the row.
  // For "| `TLythLabel` | text | `Caption`, `OnChange` |" the groups are TLythLabel and the cell
  // with Caption and OnChange, from which the second pattern keeps OnChange alone.
  const std::regex row(R"(^\| `(TLyth\w+)` \|.*\|(.*)\|\s*$)"), name("`(On\\w+)`");
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    // Each second-level heading sets the flag anew, so it goes off at the next section. A "### "
    // heading doesn't start with "## " and leaves it as it is.
    if (line.starts_with("## ")) inSection = line == "## The components";
    std::smatch m;
    if (!inSection || !std::regex_match(line, m, row)) continue;
    // The iterator below holds positions inside this string, so it has to be a named copy that
    // outlives the loop.
    const std::string cell = m[2];
    // Indexing creates the entry even when the cell names no event, so a component without events
    // still counts in the size the test checks.
    std::vector<std::string>& list = events[m[1]];
    for (std::sregex_iterator i(cell.begin(), cell.end(), name), end; i != end; ++i)
      list.push_back((*i)[1]);
  }
  return events;
}

// A form with one handler for every event a table names.
class TEventForm : public TForm {
 public:
  explicit TEventForm(TComponent* AOwner) : TForm(AOwner) {}
  // Keeping the sender tells the test both that the handler ran and which control it ran for.
  void Handler(TObject* Sender) { Senders.push_back(Sender); }
  std::vector<TObject*> Senders;
};

class EventBindingTest : public lyth::testing::HeadlessTest {};

// Each event the README lists for a component binds by name in a form file, and the bound
// handler runs when the event happens.
TEST_F(EventBindingTest, EveryEventOfTheReadmesComponentTableBindsByNameInAFormFile) {
  RegisterMainForm();  // every component class
  // The form file names the class and its handler as text, so both are registered before any form
  // is read. The static initialiser does this once per process, even if the test is repeated.
  static const bool registered =
      (RegisterClass<TEventForm, TForm>("TEventForm").Method("Handler", &TEventForm::Handler),
       true);
  (void)registered;
  // What a user does to raise each event.
  const std::map<std::string, void (*)(TControl*)> raise = {
      {"OnClick", [](TControl* C) { C->Click(); }},
      {"OnChange",
       [](TControl* C) {
         // The two casts select what to change: a label gets a new text, a check box or radio
         // button the opposite of its present state. Flipping guarantees a real change whatever
         // the control starts with.
         if (auto* label = dynamic_cast<TLythLabel*>(C)) label->Caption()->SetText("Changed");
         if (auto* box = dynamic_cast<TLythStateControl*>(C)) box->SetChecked(!box->Checked());
       }},
  };
  const auto events = ReadmeEvents();
  // With an empty map the loop below would run no checks at all and pass, so the parse is verified
  // first.
  ASSERT_EQ(events.size(), 7u) << "the table of components was not found";
  EXPECT_EQ(events.at("TLythLabel"), std::vector<std::string>{"OnChange"});
  EXPECT_EQ(events.at("TLythCheckBox"), (std::vector<std::string>{"OnClick", "OnChange"}));
  int bound = 0;
  for (const auto& [cls, names] : events) {
    for (const std::string& event : names) {
      SCOPED_TRACE(cls + "." + event);
      // A new form for each event starts with no senders, so a call left from an earlier event
      // can't be taken for this one.
      TEventForm form(nullptr);
      // For the label's event the text declares a TLythLabel named Control inside the form, with
      // the line "OnChange = Handler".
      const std::string text = "object Form: TEventForm\n  object Control: " + cls + "\n    " +
                               event + " = Handler\n  end\nend\n";
      ASSERT_NO_THROW(ReadForm(&form, text, "events.lfm"));
      auto* control = dynamic_cast<TControl*>(form.FindComponent("Control"));
      ASSERT_NE(control, nullptr);
      // An event newly named in the table stops here until the map above has a way to raise it;
      // without this check at() would throw.
      ASSERT_EQ(raise.count(event), 1u) << "no way to raise it in this test";
      raise.at(event)(control);
      ASSERT_FALSE(form.Senders.empty());
      // Only the last sender is compared, so raising an event more than once still passes.
      EXPECT_EQ(form.Senders.back(), control);
      ++bound;
    }
  }
  // The label contributes one event and the check box two, which leaves three for the other
  // classes.
  EXPECT_EQ(bound, 6);
}

// The demo's form on a screen of the given resolution.
class ScaledDemoTest : public ::testing::Test {
 protected:
  // The resolution is set on the backend before the form exists, because the form takes its scale
  // while it is being created.
  void Start(int PixelsPerInch, bool Scaled = true) {
    auto owned = std::make_unique<THeadlessBackend>();
    // The plain pointer is taken before the move empties the owner. SetBackend then owns the
    // object, and this pointer is valid only until TearDown.
    headless = owned.get();
    headless->SetPixelsPerInch(PixelsPerInch);
    SetBackend(std::move(owned));
    Application->Initialize();
    if (Scaled) {
      Application->CreateForm(MainForm);
    } else {
      RegisterMainForm();
      // Building the form by hand leaves room to switch scaling off between the constructor and
      // AfterConstruction.
      MainForm = new TMainForm(Application);
      MainForm->SetScaled(false);
      MainForm->AfterConstruction();
    }
    MainForm->Show();
    // Pending work has to run before the window's presented pixels can be read.
    Application->RunUntilIdle();
  }
  // The application is reset while its backend still exists. The global form pointer is cleared
  // last, so nothing reaches the old form; one test also calls this between two starts.
  void TearDown() override {
    Application->Reset();
    SetBackend(nullptr);
    MainForm = nullptr;
  }
  // Copies three bytes a pixel row by row, leaving out any padding. Being a copy, the result
  // outlives the backend it was read from, which the comparison across TearDown needs.
  std::vector<std::uint8_t> Pixels() const {
    TPixelView v = headless->PresentedPixels(MainForm->NativeWindow());
    std::vector<std::uint8_t> out;
    for (int y = 0; y < v.Height; ++y) out.insert(out.end(), v.Row(y), v.Row(y) + v.Width * 3);
    return out;
  }
  THeadlessBackend* headless = nullptr;
};

TEST_F(ScaledDemoTest, At96NothingChangesByteForByte) {
  Start(96, false);
  const std::vector<std::uint8_t> unscaled = Pixels();
  TearDown();
  Start(96);
  EXPECT_EQ(MainForm->ClientWidth(), 375);
  EXPECT_EQ(MainForm->ClientHeight(), 344);
  EXPECT_TRUE(Pixels() == unscaled);
}

TEST_F(ScaledDemoTest, At144EverythingButThePicturesIsScaledByOneAndAHalf) {
  Start(144);
  EXPECT_EQ(MainForm->PixelsPerInch(), 144);
  EXPECT_EQ(MainForm->Left(), 133);  // the window keeps its place
  // 375 * 144 / 96 = 562.5 is rounded up to 563, while 344 gives exactly 516.
  EXPECT_EQ(MainForm->ClientWidth(), 563);
  EXPECT_EQ(MainForm->ClientHeight(), 516);
  EXPECT_EQ(MainForm->LythPanel1->Width(), 563);
  EXPECT_EQ(MainForm->LythPanel1->Height(), 516);
  EXPECT_EQ(MainForm->TitleBar->Height(), 48);
  EXPECT_EQ(MainForm->TitleBar->Width(), 561);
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
  headless->SnapshotWindow(MainForm->NativeWindow(), "demo_144ppi.png");
}

}  // namespace
}  // namespace lyth
