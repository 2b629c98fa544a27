// The whole demo on the headless backend, driven as a user would: start state, the check box,
// the radio buttons, the hint balloons, dragging by the title bar and the exit button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/Main.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/DemoTest.h"
#include "tests/support/Headless.h"

namespace lyth {
namespace {

using lyth::testing::AdvanceClock;
using lyth::testing::CentreOf;
using lyth::testing::kFormLeft;
using lyth::testing::kFormTop;

class DemoTest : public lyth::testing::DemoFixture {
 protected:
  // Blue, green and red of every pixel of a view.
  static std::vector<std::uint8_t> All(const TPixelView& V) { return lyth::testing::Pixels(V); }
  // Those of R in the window's client pixels as last presented.
  std::vector<std::uint8_t> Region(const TRect& R) const {
    return lyth::testing::Pixels(headless->PresentedPixels(MainForm->NativeWindow()), R);
  }
  // The pointer on a control's centre, then a pause long enough for its hint.
  void HoverOn(const TControl* C) {
    const TPoint p = CentreOf(C);
    headless->MoveMouse(p.X, p.Y);
    AdvanceClock(*headless, 600);
  }
};

TEST_F(DemoTest, StartsBorderlessAtItsPlaceWithTheStoredState) {
  TNativeWindow* window = MainForm->NativeWindow();
  EXPECT_EQ(window->Bounds(), (TRect{kFormLeft, kFormTop, kFormLeft + 375, kFormTop + 344}));
  EXPECT_FALSE(headless->IsDecorated(window));
  EXPECT_EQ(headless->Title(window), "MainForm");
  EXPECT_EQ(MainForm->Width(), 375);
  EXPECT_EQ(MainForm->Height(), 344);

  EXPECT_EQ(MainForm->TitleBar->BoundsRect(), (TRect{1, 1, 374, 33}));
  EXPECT_EQ(MainForm->LythButton1->Width(), 56);
  EXPECT_EQ(MainForm->LythButton1->Height(), 27);
  EXPECT_EQ(MainForm->LythButton2->Width(), 25);
  EXPECT_EQ(MainForm->LythButton2->Height(), 25);

  EXPECT_EQ(MainForm->LythLabel2->Caption()->Text(), "Not Anti-Aliased");
  EXPECT_FALSE(MainForm->LythLabel2->Caption()->AntiAlias());
  EXPECT_FALSE(MainForm->LythCheckBox1->Checked());
  TLythRadioButton* radios[] = {MainForm->LythRadioButton1, MainForm->LythRadioButton2,
                                MainForm->LythRadioButton3, MainForm->LythRadioButton4,
                                MainForm->LythRadioButton5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(radios[i]->Checked(), i == 4) << i;
  EXPECT_EQ(MainForm->LythLabel3->Caption()->Opacity(), 100);

  // Every control took its caption's (or picture's) extent, not the stored design size.
  TLythLabel* labels[] = {MainForm->LythLabel1, MainForm->LythLabel2, MainForm->LythLabel3,
                          MainForm->LythLabel4, MainForm->LythLabel5, MainForm->LythLabel6,
                          MainForm->LythLabel7, MainForm->LythLabel8, MainForm->LythLabel9};
  for (TLythLabel* l : labels) {
    EXPECT_EQ(l->Width(), l->Caption()->GetWidth()) << l->Name();
    EXPECT_EQ(l->Height(), l->Caption()->GetHeight()) << l->Name();
  }
}

TEST_F(DemoTest, RepaintingTheUnchangedWindowGivesTheSamePixels) {
  for (int i = 0; i < 3; ++i) {
    MainForm->Invalidate();
    Application->RunUntilIdle();
    ASSERT_EQ(Pixels(), start) << "repaint " << i;
  }
}

TEST_F(DemoTest, CheckBoxSwitchesTheSecondLabelAndBack) {
  TLythLabel* label = MainForm->LythLabel2;
  const TRect area = label->BoundsRect();
  const std::vector<std::uint8_t> before = Region(area);

  ClickOn(MainForm->LythCheckBox1);
  EXPECT_TRUE(MainForm->LythCheckBox1->Checked());
  EXPECT_EQ(label->Caption()->Text(), "Anti-Aliased");
  EXPECT_TRUE(label->Caption()->AntiAlias());
  EXPECT_EQ(label->Width(), label->Caption()->GetWidth());
  EXPECT_EQ(label->Height(), label->Caption()->GetHeight());
  EXPECT_NE(Region(area), before);

  ClickOn(MainForm->LythCheckBox1);
  EXPECT_FALSE(MainForm->LythCheckBox1->Checked());
  EXPECT_EQ(label->Caption()->Text(), "Not Anti-Aliased");
  EXPECT_FALSE(label->Caption()->AntiAlias());
  EXPECT_EQ(label->BoundsRect(), area);
  EXPECT_EQ(Pixels(), start);
}

TEST_F(DemoTest, RadioButtonsSetTheThirdLabelsOpacity) {
  TLythRadioButton* radios[] = {MainForm->LythRadioButton1, MainForm->LythRadioButton2,
                                MainForm->LythRadioButton3, MainForm->LythRadioButton4,
                                MainForm->LythRadioButton5};
  const TRect area = MainForm->LythLabel3->BoundsRect();
  const std::vector<std::uint8_t> full = Region(area);
  std::vector<std::vector<std::uint8_t>> seen;
  for (int i = 0; i < 4; ++i) {
    ClickOn(radios[i]);
    EXPECT_EQ(MainForm->LythLabel3->Caption()->Opacity(), radios[i]->Tag());
    for (int j = 0; j < 5; ++j) EXPECT_EQ(radios[j]->Checked(), j == i) << i << " " << j;
    const std::vector<std::uint8_t> now = Region(area);
    EXPECT_NE(now, full) << i;
    for (const auto& other : seen) EXPECT_NE(now, other) << i;
    seen.push_back(now);
  }
  // At 0 % the text map holds no coverage at all.
  ClickOn(radios[0]);
  const TBitmap* text = MainForm->LythLabel3->Caption()->TextMap();
  bool any = false;
  for (int y = 0; y < text->Height(); ++y)
    for (int x = 0; x < text->Width() * 3; ++x) any |= text->ScanLine(y)[x] != 0;
  EXPECT_FALSE(any);

  ClickOn(radios[4]);
  EXPECT_EQ(Pixels(), start);
  // Clicking the checked one again changes nothing.
  ClickOn(radios[4]);
  EXPECT_TRUE(radios[4]->Checked());
  EXPECT_EQ(Pixels(), start);
}

TEST_F(DemoTest, HoveringShowsEachHintInATranslucentBalloon) {
  std::vector<TControl*> hinted = {MainForm->TitleBar,         MainForm->LythButton1,
                                   MainForm->LythLabel1,       MainForm->LythCheckBox1,
                                   MainForm->LythRadioButton3, MainForm->LythLabel3,
                                   MainForm->LythLabel9};
  for (TControl* c : hinted) {
    SCOPED_TRACE(c->Name());
    // Away from every control first, so that the next hover starts a new hint.
    headless->MoveMouse(10, 10);
    AdvanceClock(*headless, 100);
    ASSERT_TRUE(Popups().empty());

    int sw = 0, sh = 0;
    const std::vector<std::uint8_t> screen = headless->CaptureScreen(sw, sh);
    HoverOn(c);
    const std::vector<TNativeWindow*> popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    auto* window = dynamic_cast<TLythHintWindow*>(Application->HintWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(MainForm->LythHint1->Caption()->Text(), c->Hint());

    // The balloon stands above the pointer with its left edge at it.
    const TPoint p = CentreOf(c);
    const TRect b = popups[0]->Bounds();
    EXPECT_EQ(b.Left, p.X);
    EXPECT_EQ(b.Bottom, p.Y);
    EXPECT_TRUE(headless->IsTopmost(popups[0]));

    // What lay beneath shows through the body (blue at 25 %, over its own shadow): left of the
    // text, half-way down, each of red and green keeps more than half of its value beneath.
    const TPixelView v = headless->PresentedPixels(popups[0]);
    const int x = 3, y = (b.Height() - 10) / 2;
    const std::uint8_t* px = v.At(x, y);
    const std::uint8_t* under = &screen[(std::size_t(b.Top + y) * sw + b.Left + x) * 3];
    for (int k = 1; k < 3; ++k) {
      EXPECT_LE(px[k], under[k]) << k;
      EXPECT_GE(px[k] * 2, under[k]) << k;
    }
  }
  headless->MoveMouse(10, 10);
  AdvanceClock(*headless, 100);
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ(Pixels(), start);
}

TEST_F(DemoTest, TheSecondLabelHasNoHint) {
  HoverOn(MainForm->LythLabel2);
  AdvanceClock(*headless, 1000);
  EXPECT_TRUE(Popups().empty());
}

TEST_F(DemoTest, RepeatedBalloonPaintsShowTheSamePixels) {
  HoverOn(MainForm->LythButton1);
  const std::vector<TNativeWindow*> popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  auto pixels = [&] { return All(headless->PresentedPixels(popups[0])); };
  const auto first = pixels();
  for (int i = 0; i < 3; ++i) {
    Application->HintWindow()->Invalidate();
    Application->RunUntilIdle();
    ASSERT_EQ(pixels(), first) << i;
  }
}

TEST_F(DemoTest, DraggingTheBandMovesTheWindowAndBelowItDoesNot) {
  struct TCase {
    int Y;  // in the title bar
    bool Moves;
  };
  for (const TCase c : {TCase{8, true}, TCase{22, true}, TCase{7, false}, TCase{23, false}}) {
    SCOPED_TRACE(c.Y);
    const TRect before = MainForm->NativeWindow()->Bounds();
    const TPoint p = MainForm->TitleBar->ClientToScreen({100, c.Y});
    headless->MoveMouse(p.X, p.Y);
    headless->Press();
    headless->MoveMouse(p.X + 30, p.Y + 20);
    headless->Release();
    Application->RunUntilIdle();
    const TRect after = MainForm->NativeWindow()->Bounds();
    if (c.Moves) {
      EXPECT_EQ(after.Left, before.Left + 30);
      EXPECT_EQ(after.Top, before.Top + 20);
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

TEST_F(DemoTest, TheExitButtonEndsRun) {
  const TPoint p = CentreOf(MainForm->LythButton2);
  headless->Click(p.X, p.Y);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
}

// --- the form's components, the first button, the controls' sizes, the balloon's caption ------

TEST_F(DemoTest, TheFormOwnsItsTwentyComponentsInCreationOrder) {
  // The form resource's order: the panel, its children as stored, then the hint component. The
  // title bar watches its MoveObject without putting anything into the form's list.
  std::vector<std::string> expected = {"LythPanel1", "TitleBar",   "LythButton1",  "LythButton2",
                                       "LythLabel1", "LythLabel2", "LythCheckBox1"};
  for (int i = 1; i <= 5; ++i) expected.push_back("LythRadioButton" + std::to_string(i));
  for (int i = 3; i <= 9; ++i) expected.push_back("LythLabel" + std::to_string(i));
  expected.push_back("LythHint1");
  std::vector<std::string> names;
  for (int i = 0; i < MainForm->ComponentCount(); ++i)
    names.push_back(MainForm->Components(i)->Name());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(MainForm->ComponentCount(), 20);
  EXPECT_EQ(MainForm->TitleBar->MoveObject(), MainForm);
}

TEST_F(DemoTest, ClickingTheFirstButtonChangesNothing) {
  ClickOn(MainForm->LythButton1);
  headless->MoveMouse(10, 10);  // away, so that no balloon is left over it
  AdvanceClock(*headless, 100);
  Application->RunUntilIdle();
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(Pixels(), start);
  EXPECT_FALSE(MainForm->LythCheckBox1->Checked());
  EXPECT_TRUE(MainForm->LythRadioButton5->Checked());
  EXPECT_EQ(MainForm->NativeWindow()->Bounds(),
            (TRect{kFormLeft, kFormTop, kFormLeft + 375, kFormTop + 344}));
}

TEST_F(DemoTest, CheckBoxAndRadioButtonsTakeTheirMapAndCaptionsExtent) {
  TLythRadioButton* radios[] = {MainForm->LythRadioButton1, MainForm->LythRadioButton2,
                                MainForm->LythRadioButton3, MainForm->LythRadioButton4,
                                MainForm->LythRadioButton5};
  auto check = [](TControl* c, const TLythMap* map, const TLythCustomCaption* caption) {
    SCOPED_TRACE(c->Name());
    EXPECT_EQ(c->Width(), map->GetWidth() + caption->GetWidth());
    EXPECT_EQ(c->Height(), std::max<int>(map->GetHeight(), caption->GetHeight()));
  };
  check(MainForm->LythCheckBox1, MainForm->LythCheckBox1->StateMap(),
        MainForm->LythCheckBox1->Caption());
  for (TLythRadioButton* r : radios) check(r, r->StateMap(), r->Caption());
}

TEST_F(DemoTest, TheBalloonsCaptionLandsAtTheMarginInsideTheBody) {
  // The demo's frame: Margin 8, shadow Blur 3 offset 4 right and down, so the body lies at the
  // balloon's top-left and the text at (8, 8) from it.
  HoverOn(MainForm->LythButton1);
  const std::vector<TNativeWindow*> popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  auto* window = dynamic_cast<TLythHintWindow*>(Application->HintWindow());
  ASSERT_NE(window, nullptr);
  TLythHintFrame* frame = MainForm->LythHint1->Frame();
  TLythHintCaption* caption = MainForm->LythHint1->Caption();
  EXPECT_EQ(frame->CaptionLeft, 8);
  EXPECT_EQ(frame->CaptionTop, 8);
  const TRect b = popups[0]->Bounds();
  EXPECT_EQ(b.Left, window->HintRect().Left);
  EXPECT_EQ(b.Top, window->HintRect().Top);
  EXPECT_EQ(b.Width(), caption->GetTextWidth() + 2 * 8 + 2 * 3 + 4);
  EXPECT_EQ(b.Height(), caption->GetTextHeight() + 2 * 8 + 2 * 3 + 4);

  // By pixels: the capture with the frame painted over it and the caption drawn at (8, 8) is
  // what the balloon shows; drawn one pixel further right or down it is not.
  auto compose = [&](int X, int Y) {
    TBitmap out;
    out.Assign(window->Background());
    frame->Paint(out.Canvas());
    caption->Draw(out.Canvas(), X, Y);
    return All(out.Pixels());
  };
  const std::vector<std::uint8_t> shown = All(headless->PresentedPixels(popups[0]));
  EXPECT_EQ(shown, compose(8, 8));
  EXPECT_NE(shown, compose(9, 8));
  EXPECT_NE(shown, compose(8, 9));
}

}  // namespace
}  // namespace lyth
