// TLythCheckBox and TLythRadioButton on the headless backend: default pictures, failed
// construction, sizing, click order, sibling clearing, painting and form loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyth/controls/LythCheckBox.h"
#include "lyth/controls/LythRadioButton.h"
#include "lyth/platform/base/Errors.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/framework/CustomPanel.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/WidgetTest.h"

namespace lyth {
namespace {

using lyth::testing::Pixels;
using lyth::testing::TPatternForm;

// A test-only check box and radio button whose default pictures lack one resource.
template <typename T>
class TMissingPicture : public T {
 public:
  // The names are worked out before the base constructor runs, which is why Names is static: no
  // object exists yet at that point.
  TMissingPicture(TComponent* AOwner, int Missing) : T(AOwner, Names(Missing)) {}
  // Missing must be 0 to 3. The four names stand in the order checked colour, checked alpha,
  // unchecked colour, unchecked alpha, so 2 breaks the unchecked colour picture. T's own table is
  // copied, not altered.
  static typename T::TPictureNames Names(int Missing) {
    typename T::TPictureNames names = T::kDefaultPictures;
    names[Missing] = "LYTHNOSUCHPICTURE";
    return names;
  }
};

// Sets the caption's font so that its text map is exactly Height pixels high (plain text, whose
// cell height a positive font height gives).
void GiveTextHeight(TLythCaption* Caption, int Height) {
  Caption->SetAntiAlias(false);
  Caption->Font()->SetName("Arial");
  Caption->Font()->SetHeight(Height);
  Caption->SetText("Ag");
  // A fatal assertion needs a function returning void and ends only this helper; the calling test
  // goes on.
  ASSERT_EQ(Caption->GetTextHeight(), Height);
}

// Fixture shared by both control classes. Since it is a template, typed tests reach its members
// through this->.
template <typename T>
class StateControlTest : public lyth::testing::HeadlessTest {
 protected:
  TPatternForm* MakeForm() {
    // The size is repeated as the whole-surface rectangle in the painting test below; change both
    // together.
    return lyth::testing::ShowBorderlessForm<TPatternForm>(100, 100, 240, 160);
  }
  T* Add(TWinControl* Parent, int X, int Y) { return lyth::testing::PlaceOn<T>(Parent, X, Y); }
};

using StateControls = ::testing::Types<TLythCheckBox, TLythRadioButton>;
// Each TYPED_TEST below runs once for the check box and once for the radio button, so where the
// two differ the test branches on TypeParam.
TYPED_TEST_SUITE(StateControlTest, StateControls);

TYPED_TEST(StateControlTest, LoadsTheDefaultPicturesAndStartsUncheckedWithoutSizing) {
  // A bare platform control supplies the unsized width and height, so the test holds no numbers of
  // its own for them.
  TControl plain(nullptr);
  TypeParam c(nullptr);
  EXPECT_FALSE(c.Checked());
  EXPECT_TRUE(c.AutoSize());
  EXPECT_EQ(c.Width(), plain.Width());  // not sized until the first change
  EXPECT_EQ(c.Height(), plain.Height());
  TLythMap* maps[2] = {c.CheckedMap(), c.UncheckedMap()};
  for (int i = 0; i < 4; ++i) {
    // i / 2 picks the state and i % 2 the half of the map: i = 2 is the unchecked colour bitmap,
    // compared with kDefaultPictures[2].
    TBitmap* b = i % 2 ? maps[i / 2]->AlphaMap() : maps[i / 2]->RGBMap();
    TBitmap resource;
    resource.LoadFromResourceName(HInstance, TypeParam::kDefaultPictures[i]);
    // The map keeps its bitmaps in 24-bit format, so the resource is converted too; otherwise the
    // bytes could not be compared.
    resource.SetPixelFormat(pf24bit);
    EXPECT_EQ(b->PixelFormat(), pf24bit);
    // Fatal, because the comparison below reads a full 18 x 18 rectangle.
    ASSERT_EQ(b->Width(), 18);
    ASSERT_EQ(b->Height(), 18);
    EXPECT_EQ(Pixels(b->Pixels(), {0, 0, 18, 18}), Pixels(resource.Pixels(), {0, 0, 18, 18}));
  }
  // Would fail if both states had been given the same picture, which comparing sizes alone would
  // not show.
  EXPECT_NE(Pixels(c.CheckedMap()->RGBMap()->Pixels(), {0, 0, 18, 18}),
            Pixels(c.UncheckedMap()->RGBMap()->Pixels(), {0, 0, 18, 18}));
}

TYPED_TEST(StateControlTest, AMissingDefaultPictureRaisesOutOfTheConstructorAndLeavesNothing) {
  TForm owner(nullptr);
  auto* panel = new TCustomPanel(&owner);
  panel->SetParent(&owner);
  const int components = owner.ComponentCount();
  for (int missing = 0; missing < 4; ++missing) {
    // When a constructor throws, the language destroys the finished bases and frees the memory, so
    // nothing is left to delete here. Trying each index makes the load fail with zero, one, two or
    // three names before it still valid.
    EXPECT_THROW(new TMissingPicture<TypeParam>(&owner, missing), EResNotFound) << missing;
    EXPECT_EQ(owner.ComponentCount(), components);
    EXPECT_EQ(panel->ControlCount(), 0);
  }
  // The owner and its other components go on working.
  auto* ok = new TypeParam(&owner);
  ok->SetParent(panel);
  ok->Caption()->SetText("Fine");
  EXPECT_EQ(owner.ComponentCount(), components + 1);
}

TYPED_TEST(StateControlTest, AutoSizeIsTheStateMapBesideTheCaption) {
  TypeParam c(nullptr);
  int changes = 0;
  c.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &c);
    ++changes;
  };
  // The first change after construction: it sizes the control, and one write of the text gives one
  // notification.
  c.Caption()->SetText("Set Anti-Aliased");
  EXPECT_EQ(changes, 1);
  const int cw = c.Caption()->GetWidth(), ch = c.Caption()->GetHeight();
  EXPECT_EQ(c.Width(), 18 + cw);
  EXPECT_EQ(c.Height(), std::max(18, ch));

  // A taller checked picture: the size follows the state.
  TBitmap big;
  big.SetSize(30, 40);
  // Both halves are replaced, since a map is only as large as the part its two bitmaps share. With
  // the colour half alone at 30 x 40 the map would stay 18 x 18.
  c.CheckedMap()->SetMap(0, &big);
  c.CheckedMap()->SetMap(1, &big);
  EXPECT_EQ(c.Width(), 18 + cw);  // still unchecked
  // Only the map of the current state counts for the size, so the width goes from 18 + cw to 30 +
  // cw here and back when unchecked.
  c.SetChecked(true);
  EXPECT_EQ(c.Width(), 30 + cw);
  EXPECT_EQ(c.Height(), std::max(40, ch));
  c.SetChecked(false);
  EXPECT_EQ(c.Width(), 18 + cw);

  // Off keeps the size through changes; on sizes again, also when already on.
  c.SetAutoSize(false);
  // Reset after the first switch-off, so that only the repeated one is measured, which must be
  // silent.
  changes = 0;
  c.SetAutoSize(false);
  EXPECT_EQ(changes, 0);
  c.SetBounds(0, 0, 5, 5);
  c.Caption()->SetText("Other");
  EXPECT_EQ(c.Width(), 5);
  // The text change is still reported although the size stays at 5 x 5.
  EXPECT_EQ(changes, 1);
  c.SetAutoSize(true);
  c.SetAutoSize(true);
  // One for the text and one for each of the two calls: unlike switching off, switching on
  // notifies even when already on.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(c.Width(), 18 + c.Caption()->GetWidth());
}

TYPED_TEST(StateControlTest, ClickRunsTheInheritedClickThenTheStateThenTheOwnHandler) {
  TypeParam c(nullptr);
  std::vector<std::string> log;
  // The platform control's own click event stays unpublished but still runs first.
  static_cast<TControl&>(c).OnClick = [&](TObject*) {
    log.push_back("inherited " + std::to_string(c.Checked()));
  };
  c.OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &c);
    log.push_back("own " + std::to_string(c.Checked()));
  };
  int changes = 0;
  c.OnChange = [&](TObject*) { ++changes; };
  c.Click();
  // The inherited handler still sees the old state and the own handler the new one, so the state
  // flips between the two calls.
  EXPECT_EQ(log, (std::vector<std::string>{"inherited 0", "own 1"}));
  EXPECT_EQ(changes, 1);
  log.clear();
  c.Click();
  // An ordinary if, so both branches compile for both types. The counter was not reset after the
  // first click: 2 means the second click changed the state, 1 that it did not.
  if (std::is_same_v<TypeParam, TLythCheckBox>) {
    EXPECT_EQ(log, (std::vector<std::string>{"inherited 1", "own 0"}));
    EXPECT_EQ(changes, 2);
  } else {  // a checked radio button stays checked, and still raises its handler
    EXPECT_EQ(log, (std::vector<std::string>{"inherited 1", "own 1"}));
    EXPECT_EQ(changes, 1);
  }
  // Writing Checked never raises the click handler; writing the current value does nothing.
  log.clear();
  changes = 0;
  // The first write flips the state and the second writes back what is then current, so one change
  // is expected in all. For the radio button this is also a write from checked to unchecked.
  c.SetChecked(!c.Checked());
  c.SetChecked(c.Checked());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(changes, 1);
}

TYPED_TEST(StateControlTest, AUserClickReachesTheHandlerWithTheNewState) {
  TPatternForm* form = this->MakeForm();
  TypeParam* c = this->Add(form, 10, 10);
  c->Caption()->SetText("Click me");
  std::vector<bool> seen;
  c->OnClick = [&](TObject*) { seen.push_back(c->Checked()); };
  Application->RunUntilIdle();
  const TPoint o = form->ClientOrigin();
  // The control stands at (10, 10), so this point lies 5 pixels inside it on both axes.
  this->headless->Click(o.X + 15, o.Y + 15);
  Application->RunUntilIdle();
  this->headless->StepClock(1000);  // not a double click
  this->headless->Click(o.X + 15, o.Y + 15);
  Application->RunUntilIdle();
  if (std::is_same_v<TypeParam, TLythCheckBox>)
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  else
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TYPED_TEST(StateControlTest, PaintCentresTheShorterOfMapAndTextAgainstTheTaller) {
  struct TCase {
    int TextHeight;
    TPoint Map, Caption;
  };
  // The map is 18 high. Text of 16 moves down (18 - 16) / 2 = 1; text of 25 moves the map down (25
  // - 18) / 2 = 3, rounded down; equal heights leave both at 0. The caption's X is the map's width
  // throughout.
  const TCase cases[] = {{16, {0, 0}, {18, 1}}, {25, {0, 3}, {18, 0}}, {18, {0, 0}, {18, 0}}};
  for (const TCase& k : cases) {
    for (bool checked : {false, true}) {
      Application->Reset();
      TPatternForm* form = this->MakeForm();
      Application->RunUntilIdle();
      const TRect bounds{12, 20, 12 + 150, 20 + 40};
      // Taken before the control exists: this is the background that the control must be blended
      // over.
      const std::vector<Byte> beneath = Pixels(form->Surface(), bounds);
      TypeParam* c = this->Add(form, bounds.Left, bounds.Top);
      GiveTextHeight(c->Caption(), k.TextHeight);
      c->Caption()->Shadow()->SetOffsetX(-6);  // the shadow reaches over the map
      c->SetChecked(checked);
      // Auto-size goes off before the bounds are set, or the control would shrink to its content.
      // The 40-pixel height also shows that centring ignores the control's own height: an 18-pixel
      // map would otherwise sit at 11.
      c->SetAutoSize(false);
      c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
      EXPECT_EQ(c->MapPosition(), k.Map) << k.TextHeight;
      EXPECT_EQ(c->CaptionPosition(), k.Caption) << k.TextHeight;
      Application->RunUntilIdle();

      // The expected picture is built by hand from the saved background, with the map first and
      // the caption over it. The order matters because the shadow overlaps the map.
      TBitmap expected;
      expected.SetSize(bounds.Width(), bounds.Height());
      TPixelView e = expected.Pixels();
      // The saved pixels are packed at 3 bytes each, so row y starts at 3 * y * Width; the target
      // is addressed through Row, which leaves its row layout to the view.
      for (int y = 0; y < e.Height; ++y)
        std::copy_n(beneath.data() + 3 * y * e.Width, 3 * e.Width, e.Row(y));
      c->StateMap()->Draw(expected.Canvas(), k.Map.X, k.Map.Y);
      c->Caption()->Draw(expected.Canvas(), k.Caption.X, k.Caption.Y);
      EXPECT_EQ(Pixels(form->Surface(), bounds), Pixels(e, {0, 0, e.Width, e.Height}))
          << k.TextHeight << " checked " << checked;
      // Repainting the unchanged window gives the same pixels.
      form->Invalidate();
      Application->RunUntilIdle();
      EXPECT_EQ(Pixels(form->Surface(), bounds), Pixels(e, {0, 0, e.Width, e.Height}));
    }
  }
}

TYPED_TEST(StateControlTest, WithoutAreaOrWhilePaintingNothingIsDrawnAndTheLockCountHolds) {
  TPatternForm* form = this->MakeForm();
  TypeParam* c = this->Add(form, 10, 10);
  c->Caption()->SetText("Lyth");
  Application->RunUntilIdle();
  const TRect all{0, 0, 240, 160};
  // One size without width and one without height, as either alone must stop the drawing.
  for (TSize size : {TSize{0, 20}, TSize{20, 0}}) {
    c->SetAutoSize(false);
    c->SetBounds(10, 10, size.cx, size.cy);
    Application->RunUntilIdle();
    const std::vector<Byte> before = Pixels(form->Surface(), all);
    // Called directly, so the early return itself is tested; the lock count must be 0 afterwards.
    c->Paint();
    EXPECT_EQ(c->Canvas()->LockCount(), 0);
    EXPECT_EQ(Pixels(form->Surface(), all), before);
  }
  // Gives the control an area again, without which the nested case below would not paint at all.
  c->SetAutoSize(true);
  Application->RunUntilIdle();

  int acquired = 0;
  form->onAcquire = [&] {
    // Only the first acquisition runs the checks. Later ones are merely counted, so a nested paint
    // that did go on would end in a failed count instead of endless recursion.
    if (acquired++) return;
    EXPECT_EQ(c->Canvas()->LockCount(), 1);
    c->Paint();  // nested: returns before locking or picking anything up
    EXPECT_EQ(c->Canvas()->LockCount(), 1);
  };
  c->Invalidate();
  Application->RunUntilIdle();
  EXPECT_EQ(acquired, 1);
  EXPECT_EQ(c->Canvas()->LockCount(), 0);
  // The hook refers to this test's local variables, so it is removed before they go out of scope.
  form->onAcquire = nullptr;
}

TYPED_TEST(StateControlTest, TheCaptionFollowsTheNameWhileItsTextEqualsTheOldName) {
  struct TCase {
    std::string Text, Expected;
  };
  // The text is compared with the old name case-sensitively: "Box1" follows to "Title", but "box1"
  // counts as the user's own text and stays.
  const TCase cases[] = {{"Box1", "Title"}, {"Other", "Other"}, {"box1", "box1"}};
  for (const TCase& k : cases) {
    TypeParam c(nullptr);
    c.SetName("Box1");
    c.Caption()->SetText(k.Text);
    c.SetName("Title");
    EXPECT_EQ(c.Caption()->Text(), k.Expected);
  }
  TypeParam c(nullptr);
  c.SetName("Box1");
  // A space is not allowed in a name. The refused call must leave the caption as it was, so the
  // text may change only once the name is accepted.
  EXPECT_THROW(c.SetName("no name"), EPlatformError);
  EXPECT_EQ(c.Caption()->Text(), "Box1");
  EXPECT_EQ(c.Width(), 18 + c.Caption()->GetWidth());  // the name's text sized it
}

// ---------------------------------------------------------------------------------------------
// Radio buttons

using RadioTest = StateControlTest<TLythRadioButton>;

TEST_F(RadioTest, CheckingOneClearsTheOthersOnTheSameParentFirstAndNoneElsewhere) {
  TPatternForm* form = MakeForm();
  auto* panel1 = new TCustomPanel(form);
  panel1->SetParent(form);
  auto* panel2 = new TCustomPanel(form);
  panel2->SetParent(form);
  TLythRadioButton* a = Add(panel1, 0, 0);
  TLythRadioButton* b = Add(panel1, 0, 20);
  auto* other = new TLythCheckBox(panel1);  // not a radio button: left alone
  other->SetParent(panel1);
  TLythRadioButton* c = Add(panel1, 0, 40);
  TLythRadioButton* d = Add(panel2, 0, 0);
  // The states are set before any handler is attached, so the log holds only what the click
  // causes.
  a->SetChecked(true);
  other->SetChecked(true);
  d->SetChecked(true);

  std::vector<std::string> log;
  // Each handler keeps its own copy of the label, because the loop variable is gone by the time
  // the handler runs.
  for (auto [r, name] : {std::pair{a, "a"}, {b, "b"}, {c, "c"}, {d, "d"}})
    r->OnChange = [&log, name = std::string(name)](TObject*) { log.push_back(name); };
  // a goes from checked to unchecked and reports; c was already unchecked and stays silent. d has
  // another parent and is not touched.
  b->Click();
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(c->Checked());
  EXPECT_TRUE(d->Checked());
  EXPECT_TRUE(other->Checked());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));  // the sibling before the button itself
}

TEST_F(RadioTest, WritingCheckedWithoutParentOrToTheCurrentValueTouchesNoSibling) {
  TPatternForm* form = MakeForm();
  TLythRadioButton* a = Add(form, 0, 0);
  a->SetChecked(true);
  auto* loose = new TLythRadioButton(form);  // no parent yet
  loose->SetChecked(true);
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(loose->Checked());
  // Joining a parent while checked clears nothing: a and loose are both checked now, until one of
  // them changes from unchecked to checked.
  loose->SetParent(form);
  int changes = 0;
  loose->OnChange = [&](TObject*) { ++changes; };
  loose->SetChecked(true);  // unchanged: no repaint and no clearing of siblings
  EXPECT_TRUE(a->Checked());
  EXPECT_EQ(changes, 0);
  // Two real changes. The second one, from unchecked to checked, is what clears a.
  loose->SetChecked(false);
  loose->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_EQ(changes, 2);
}

TEST_F(RadioTest, AFormResourceNamesThemFirstAndALaterCheckedOneClearsTheEarlierOnes) {
  RegisterLythRadioButton();  // a program reading forms that name the classes registers them
  RegisterLythCheckBox();
  TForm form(nullptr);
  // Properties apply in the order written. First is checked, then cleared when Second is. Second's
  // Width of 3 is overridden by the auto-sizing that follows it.
  ReadForm(&form,
           "object Form1: TForm\n"
           "  object First: TLythRadioButton\n"
           "    Checked = True\n"
           "  end\n"
           "  object Second: TLythRadioButton\n"
           "    Width = 3\n"
           "    AutoSize = True\n"
           "    Caption.Text = 'Second text'\n"
           "    Checked = True\n"
           "  end\n"
           "  object Box: TLythCheckBox\n"
           "    Checked = True\n"
           "    Caption.Text = 'Box text'\n"
           "    CheckedMap.RGBMap.Data = {3A000000424D3A000000000000003600000028000000010000000100"
           "0000010018000000000004000000000000000000000000000000000000000000FF00}\n"
           "  end\n"
           "end\n",
           "radio form");
  ASSERT_EQ(form.ControlCount(), 3);
  auto* first = dynamic_cast<TLythRadioButton*>(form.Controls(0));
  auto* second = dynamic_cast<TLythRadioButton*>(form.Controls(1));
  auto* box = dynamic_cast<TLythCheckBox*>(form.Controls(2));
  // A cast to the wrong class gives null, so this must stop the test before the pointers are used.
  ASSERT_TRUE(first && second && box);
  // The form gives First no text, so its caption was taken from its name.
  EXPECT_EQ(first->Caption()->Text(), "First");
  EXPECT_FALSE(first->Checked());
  EXPECT_TRUE(second->Checked());
  EXPECT_EQ(second->Caption()->Text(), "Second text");
  EXPECT_EQ(second->Width(), 18 + second->Caption()->GetWidth());
  EXPECT_TRUE(box->Checked());
  // The stored picture replaced the default in place and re-sized the box (1 x 1 now drawn).
  EXPECT_EQ(box->CheckedMap()->RGBMap()->Width(), 1);
  // The alpha half is still the 18 x 18 default; the smaller colour half decides the map's size.
  EXPECT_EQ(box->CheckedMap()->GetWidth(), 1);
  EXPECT_EQ(box->Width(), 1 + box->Caption()->GetWidth());
}

}  // namespace
}  // namespace lyth
