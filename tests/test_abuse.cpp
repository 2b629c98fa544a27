// The whole demo under abuse on the headless backend: a seeded stream of random input (moves,
// presses, releases, drags by the title bar, hovers with time passing, clicks on every control
// but the exit button), then the state put back as it started; and settings far outside what the
// demo uses, each applied to the running demo, painted, hovered and put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "demo/Main.h"
#include "lyth/controls/LythSizes.h"
#include "lyth/platform/base/Errors.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/raster/LythFilters.h"
#include "lyth/raster/LythPlanes.h"
#include "tests/support/DemoTest.h"
#include "tests/support/Headless.h"

namespace lyth {
namespace {

using lyth::testing::AdvanceClock;
using lyth::testing::CentreOf;
using lyth::testing::kFormLeft;
using lyth::testing::kFormTop;

TRect ScreenRect(const TControl* C) {
  const TPoint p = C->ClientToScreen({0, 0});
  return {p.X, p.Y, p.X + C->Width(), p.Y + C->Height()};
}

class AbuseTest : public lyth::testing::DemoFixture {
 protected:
  // Everything queued delivered, the pointer away from the window, every hint gone.
  void Rest() {
    headless->MoveMouse(2, 2);
    AdvanceClock(*headless, 5000);
  }
  // Drags the window by its title bar's band so that its top-left lands at (Left, Top).
  void DragWindowTo(int Left, int Top) {
    const TRect before = MainForm->NativeWindow()->Bounds();
    const TPoint p = MainForm->TitleBar->ClientToScreen({60, 12});
    headless->MoveMouse(p.X, p.Y);
    headless->Press();
    headless->MoveMouse(p.X + Left - before.Left, p.Y + Top - before.Top);
    headless->Release();
    AdvanceClock(*headless, 1000);
  }
  std::vector<TControl*> Clickable() const {
    TMainForm& f = *MainForm;
    return {f.TitleBar,         f.LythButton1,      f.LythLabel1,       f.LythLabel2,
            f.LythCheckBox1,    f.LythRadioButton1, f.LythRadioButton2, f.LythRadioButton3,
            f.LythRadioButton4, f.LythRadioButton5, f.LythLabel3,       f.LythLabel4,
            f.LythLabel5,       f.LythLabel6,       f.LythLabel7,       f.LythLabel8,
            f.LythLabel9,       f.LythPanel1};
  }
};

// --- random input ----------------------------------------------------------------------------

// What the random input made happen, so that a run that reaches nothing fails.
struct TSeen {
  int Hints = 0;        // hovers that ended with a balloon shown
  int Toggles = 0;      // changes of the check box
  int RadioMoves = 0;   // changes of the checked radio button
  int WindowMoves = 0;  // drags that moved the window
};

// Plays Count input events drawn from a seeded generator. Presses never start on the exit button
// (its click would end the program); a release there after a press elsewhere clicks nothing.
TSeen PlayRandomInput(THeadlessBackend& Headless, std::uint32_t Seed, int Count,
                      const std::vector<TControl*>& Controls, const TControl* Exit) {
  TSeen seen;
  std::mt19937 random(Seed);
  auto pick = [&](int N) { return int(random() % unsigned(N)); };
  int played = 0;
  bool down[2] = {false, false};
  auto exitRect = [&] {
    const TPoint p = Exit->ClientToScreen({0, 0});
    return TRect{p.X - 1, p.Y - 1, p.X + Exit->Width() + 1, p.Y + Exit->Height() + 1};
  };
  auto onExit = [&](TPoint p) { return exitRect().Contains(p); };
  auto windowRect = [&] { return MainForm->NativeWindow()->Bounds(); };
  // A point in the window (mostly) or anywhere on the screen.
  auto somewhere = [&] {
    const TRect w = windowRect();
    if (pick(8) == 0) return TPoint{pick(1024 + 40) - 20, pick(768 + 40) - 20};
    return TPoint{w.Left - 10 + pick(w.Width() + 20), w.Top - 10 + pick(w.Height() + 20)};
  };
  TPoint cursor = Headless.CursorPos();  // where the pointer is once the queue is delivered
  auto move = [&](TPoint p) {
    Headless.MoveMouse(p.X, p.Y);
    cursor = p;
    ++played;
  };
  auto press = [&](TMouseButton b) {
    if (onExit(cursor) || down[b == mbLeft ? 0 : 1]) return;
    Headless.Press(b);
    down[b == mbLeft ? 0 : 1] = true;
    ++played;
  };
  auto release = [&](TMouseButton b) {
    if (!down[b == mbLeft ? 0 : 1]) return;
    Headless.Release(b);
    down[b == mbLeft ? 0 : 1] = false;
    ++played;
  };
  auto checkedRadio = [] {
    TLythRadioButton* radios[] = {MainForm->LythRadioButton1, MainForm->LythRadioButton2,
                                  MainForm->LythRadioButton3, MainForm->LythRadioButton4,
                                  MainForm->LythRadioButton5};
    for (int i = 0; i < 5; ++i)
      if (radios[i]->Checked()) return i;
    return -1;
  };
  while (played < Count) {
    const bool checked = MainForm->LythCheckBox1->Checked();
    const int radio = checkedRadio();
    const TRect place = windowRect();
    switch (pick(10)) {
      case 0:
      case 1:  // a few moves, delivered together
        for (int i = pick(4) + 1; i > 0; --i) move(somewhere());
        break;
      case 2:  // a press or a release of the left or the right button where the pointer is
        if (pick(2)) {
          press(pick(4) ? mbLeft : mbRight);
        } else {
          release(pick(4) ? mbLeft : mbRight);
        }
        break;
      case 3:
      case 4: {  // a click on a control (its centre or anywhere in it)
        const TControl* c = Controls[std::size_t(pick(int(Controls.size())))];
        const TRect r = ScreenRect(c);
        TPoint p = pick(2) ? CentreOf(c)
                           : TPoint{r.Left + pick(std::max(1, r.Width())),
                                    r.Top + pick(std::max(1, r.Height()))};
        if (onExit(p)) p = CentreOf(c);
        if (onExit(p)) break;
        release(mbLeft);
        release(mbRight);
        move(p);
        press(mbLeft);
        release(mbLeft);
        break;
      }
      case 5: {  // a drag by the title bar's band (or just below it), a few steps
        const TRect w = windowRect();
        const TPoint from = MainForm->TitleBar->ClientToScreen({5 + pick(360), 4 + pick(22)});
        release(mbLeft);
        release(mbRight);
        move(from);
        press(mbLeft);
        // Steps that keep the window roughly on the screen.
        for (int i = pick(4) + 1; i > 0; --i) {
          const int dx = pick(121) - 60, dy = pick(121) - 60;
          const int left = std::clamp(w.Left + dx, -100, 800), top = std::clamp(w.Top + dy, 0, 500);
          move({from.X + left - w.Left, from.Y + top - w.Top});
        }
        release(mbLeft);
        break;
      }
      case 6:
      case 7: {  // a hover: onto a control and wait, the hint may come and go
        const TControl* c = Controls[std::size_t(pick(int(Controls.size())))];
        move(CentreOf(c));
        Application->RunUntilIdle();
        Headless.StepClock(std::uint64_t(pick(3200)));
        Application->RunUntilIdle();
        if (Application->HintShowing()) ++seen.Hints;
        break;
      }
      case 8:  // time passes
        Application->RunUntilIdle();
        Headless.StepClock(std::uint64_t(pick(700)));
        break;
      default:  // the loop catches up
        break;
    }
    Application->RunUntilIdle();
    seen.Toggles += MainForm->LythCheckBox1->Checked() != checked;
    seen.RadioMoves += checkedRadio() != radio;
    seen.WindowMoves += windowRect() != place;
    // A window dragged far off the screen is brought back by its band.
    const TRect w = windowRect();
    if (w.Left < -200 || w.Left > 800 || w.Top < 0 || w.Top > 500) {
      release(mbLeft);
      release(mbRight);
      const TPoint from = MainForm->TitleBar->ClientToScreen({60, 12});
      move(from);
      press(mbLeft);
      move({from.X + kFormLeft - w.Left, from.Y + kFormTop - w.Top});
      release(mbLeft);
      Application->RunUntilIdle();
    }
  }
  release(mbLeft);
  release(mbRight);
  Application->RunUntilIdle();
  return seen;
}

TEST_F(AbuseTest, TwentyThousandRandomEventsLeaveTheWindowAsItStarted) {
  ASSERT_FALSE(Popups().size() > 0);
  // LYTH_ABUSE_SEED plays another sequence (for runs by hand).
  const char* seedText = std::getenv("LYTH_ABUSE_SEED");
  const std::uint32_t seed = seedText ? std::uint32_t(std::strtoul(seedText, nullptr, 10)) : 13;
  TSeen seen;
  EXPECT_NO_THROW(seen =
                      PlayRandomInput(*headless, seed, 20000, Clickable(), MainForm->LythButton2));
  // The run reached what it was meant to: balloons, both controls, the move loop.
  EXPECT_GT(seen.Hints, 500);
  EXPECT_GT(seen.Toggles, 40);
  EXPECT_GT(seen.RadioMoves, 150);
  EXPECT_GT(seen.WindowMoves, 200);
  std::printf("hints %d, check box changes %d, radio changes %d, window moves %d\n", seen.Hints,
              seen.Toggles, seen.RadioMoves, seen.WindowMoves);
  EXPECT_FALSE(Application->Terminated());

  // Back to the start: the check box cleared, the fifth radio button checked, the window at its
  // place, the pointer away and every hint gone.
  Rest();
  if (MainForm->LythCheckBox1->Checked()) ClickOn(MainForm->LythCheckBox1);
  if (!MainForm->LythRadioButton5->Checked()) ClickOn(MainForm->LythRadioButton5);
  DragWindowTo(kFormLeft, kFormTop);
  Rest();
  EXPECT_FALSE(MainForm->LythCheckBox1->Checked());
  EXPECT_TRUE(MainForm->LythRadioButton5->Checked());
  EXPECT_EQ(MainForm->NativeWindow()->Bounds(),
            (TRect{kFormLeft, kFormTop, kFormLeft + 375, kFormTop + 344}));
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ(Application->CaptureControl(), nullptr);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(Pixels() == start) << "the window's pixels differ from the start";
}

// --- settings far outside the demo's --------------------------------------------------------

// A setting applied to the running demo. Refused: the documented outcome is the platform's
// error out of the writer (the control keeps what it showed before); otherwise the writer
// returns. Either way the demo then paints, shows balloons and takes clicks without failing.
struct TExtreme {
  const char* Name;
  std::function<void(TMainForm&)> Apply;
  bool Refused = false;
  // Checked after the window has been painted and hovered.
  std::function<void(TMainForm&)> Check = nullptr;
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const TExtreme& Case, std::ostream* Out) {
  *Out << Case.Name;
}

std::string Repeated(const std::string& Piece, std::size_t Length) {
  std::string out;
  while (out.size() < Length) out += Piece;
  out.resize(Length);
  return out;
}

// The extent a label takes with AutoSize: its caption's, cut to the platform's largest control.
void ExpectSizedToCaption(const TLythLabel* L) {
  EXPECT_EQ(L->Width(), FitControlWidth(L->Caption()->GetWidth()));
  EXPECT_EQ(L->Height(), FitControlHeight(L->Width(), L->Caption()->GetHeight()));
}

const TExtreme kExtremes[] = {
    {"SideFadeAtTheWidth", [](TMainForm& F) { F.TitleBar->Bar()->SetSideFade(373); }, false,
     [](TMainForm& F) { EXPECT_EQ(F.TitleBar->Bar()->FadeMap()->Width(), 373); }},
    {"SideFadeFarPastTheWidth", [](TMainForm& F) { F.TitleBar->Bar()->SetSideFade(65535); }, false,
     [](TMainForm& F) { EXPECT_EQ(F.TitleBar->Bar()->FadeMap()->Width(), 373); }},
    {"BarHeightAndTopAtTheirLimits",
     [](TMainForm& F) {
       F.TitleBar->Bar()->SetHeight(65535);
       F.TitleBar->Bar()->SetTop(INT_MIN);
     }},
    {"BarTopAtTheIntMaximum", [](TMainForm& F) { F.TitleBar->Bar()->SetTop(INT_MAX); }},
    {"TitleCaptionFarAway",
     [](TMainForm& F) {
       F.TitleBar->Caption()->SetLeft(INT_MAX);
       F.TitleBar->Caption()->SetTop(INT_MIN);
     }},
    {"EmptyTexture",
     [](TMainForm& F) {
       TBitmap empty;
       F.LythPanel1->SetTexture(&empty);
     },
     false,
     [](TMainForm& F) { EXPECT_EQ(F.LythPanel1->Buffer()->Width(), F.LythPanel1->Width()); }},
    {"TextureEmptiedInPlace",
     [](TMainForm& F) {
       F.LythPanel1->Texture()->SetSize(0, 0);
       F.LythPanel1->SetBevelWidth(5);
     }},
    {"BevelWiderThanThePanel", [](TMainForm& F) { F.LythPanel1->SetBevelWidth(1000); }},
    {"BevelWidthAtTheIntMaximum", [](TMainForm& F) { F.LythPanel1->SetBevelWidth(INT_MAX); }},
    {"NegativeMargin", [](TMainForm& F) { F.LythHint1->Frame()->Margin = -8; }},
    {"MarginAtTheIntMinimum", [](TMainForm& F) { F.LythHint1->Frame()->Margin = INT_MIN; }},
    {"MarginWrappingSixteenBits", [](TMainForm& F) { F.LythHint1->Frame()->Margin = 40000; }},
    {"FrameShadowAtItsLimits",
     [](TMainForm& F) {
       TLythShadow* s = F.LythHint1->Frame()->Shadow();
       s->SetBlur(65535);
       s->SetOffsetX(INT_MIN);
       s->SetOffsetY(INT_MAX);
     }},
    {"Blur65535OnAnEighteenPixelCaption",
     [](TMainForm& F) { F.LythRadioButton1->Caption()->Shadow()->SetBlur(65535); }, true},
    {"Blur65535OnTheHintCaption",
     [](TMainForm& F) { F.LythHint1->Caption()->Shadow()->SetBlur(65535); }, true},
    {"LargeBlurOnALabel", [](TMainForm& F) { F.LythLabel6->Caption()->Shadow()->SetBlur(600); },
     false, [](TMainForm& F) { ExpectSizedToCaption(F.LythLabel6); }},
    {"ShadowOffsetWrappingTheExtent",
     [](TMainForm& F) {
       TLythCaption* c = F.LythLabel4->Caption();
       c->Shadow()->SetOffsetX(65536 - c->ShadowMap()->Width() + 3);
       c->Shadow()->SetOffsetY(INT_MIN);
     },
     false, [](TMainForm& F) { ExpectSizedToCaption(F.LythLabel4); }},
    {"ShadowOffsetsAtTheIntLimits",
     [](TMainForm& F) {
       TLythCaption* c = F.LythLabel8->Caption();
       c->Shadow()->SetOffsetX(INT_MAX);
       c->Shadow()->SetOffsetY(INT_MIN);
     },
     false, [](TMainForm& F) { ExpectSizedToCaption(F.LythLabel8); }},
    {"TenThousandCharacterLabel",
     [](TMainForm& F) { F.LythLabel5->Caption()->SetText(Repeated("Shadow ", 10000)); }, false,
     [](TMainForm& F) {
       ExpectSizedToCaption(F.LythLabel5);
       EXPECT_EQ(F.LythLabel5->Width(), kMaxControlSide);
     }},
    {"TenThousandCharacterCheckBox",
     [](TMainForm& F) { F.LythCheckBox1->Caption()->SetText(Repeated("Set ", 10000)); }},
    {"TenThousandCharacterTitle",
     [](TMainForm& F) { F.TitleBar->Caption()->SetText(Repeated("Lyth ", 10000)); }},
    {"TenThousandCharacterHint",
     [](TMainForm& F) { F.LythLabel9->SetHint(Repeated("Hint ", 10000)); }},
    {"FontHeightsAtTheIntLimits",
     [](TMainForm& F) {
       F.LythLabel4->Caption()->Font()->SetHeight(INT_MIN);
       F.TitleBar->Caption()->Font()->SetHeight(INT_MAX);
     },
     false, [](TMainForm& F) { ExpectSizedToCaption(F.LythLabel4); }},
    {"ButtonPictureWiderThanAnyControl",
     [](TMainForm& F) {
       TBitmap wide;
       wide.SetPixelFormat(pf24bit);
       wide.SetSize(40000, 27);
       F.LythButton1->ButtonMap()->SetMap(0, &wide);
       F.LythButton1->ButtonMap()->SetMap(1, &wide);
     },
     false,
     [](TMainForm& F) {
       EXPECT_EQ(F.LythButton1->Width(), kMaxControlSide);
       EXPECT_EQ(F.LythButton1->Height(), 27);
     }},
    {"EmptyFontNames",
     [](TMainForm& F) {
       F.LythLabel1->Caption()->Font()->SetName("");
       F.LythHint1->Caption()->Font()->SetName("");
       F.TitleBar->Caption()->Font()->SetName("");
     },
     false, [](TMainForm& F) { ExpectSizedToCaption(F.LythLabel1); }},
};

class ExtremeSettingTest : public AbuseTest, public ::testing::WithParamInterface<TExtreme> {};

TEST_P(ExtremeSettingTest, StaysSafeAndTheDemoRunsOn) {
  const TExtreme& c = GetParam();
  if (c.Refused) {
    EXPECT_THROW(c.Apply(*MainForm), EPlatformError);
  } else {
    EXPECT_NO_THROW(c.Apply(*MainForm));
  }
  // Painted, every control hovered until its balloon stands and clicked (the exit button only
  // hovered), then the pointer away.
  EXPECT_NO_THROW({
    Application->RunUntilIdle();
    for (TControl* control : Clickable()) {
      const TPoint p = CentreOf(control);
      headless->MoveMouse(p.X, p.Y);
      AdvanceClock(*headless, 700);
      headless->Click(p.X, p.Y);
      AdvanceClock(*headless, 700);
    }
    const TPoint exit = CentreOf(MainForm->LythButton2);
    headless->MoveMouse(exit.X, exit.Y);
    AdvanceClock(*headless, 700);
    Rest();
  });
  EXPECT_FALSE(Application->Terminated());
  if (c.Check) c.Check(*MainForm);
}

INSTANTIATE_TEST_SUITE_P(Settings, ExtremeSettingTest, ::testing::ValuesIn(kExtremes),
                         [](const ::testing::TestParamInfo<TExtreme>& I) {
                           return std::string(I.param.Name);
                         });

// --- bounded work ----------------------------------------------------------------------------

// The grey-plane blur visits only what can change and stops once everything has faded; its bytes
// are those of whole passes over the plane, at the edges, in corners and in one-pixel planes too.
TEST(BoundedBlur, EqualsWholePassesOverThePlane) {
  std::mt19937 random(5);
  struct TSize2 {
    int W, H;
  };
  for (const TSize2 size : {TSize2{1, 1}, TSize2{1, 9}, TSize2{9, 1}, TSize2{2, 2}, TSize2{5, 3},
                            TSize2{40, 30}, TSize2{3, 64}, TSize2{64, 3}}) {
    for (int trial = 0; trial < 12; ++trial) {
      TGreyPlane plane;
      plane.Reset(size.W, size.H);
      // A few spots and blocks of coverage, also on the border; sometimes everything 255.
      const int spots = int(random() % 6);
      for (int i = 0; i < spots; ++i) {
        const int x = int(random() % unsigned(size.W)), y = int(random() % unsigned(size.H));
        const int w = 1 + int(random() % 4), h = 1 + int(random() % 4);
        for (int yy = y; yy < std::min(size.H, y + h); ++yy)
          for (int xx = x; xx < std::min(size.W, x + w); ++xx) plane.Row(yy)[xx] = Byte(random());
      }
      if (trial == 11) std::fill(plane.Bits.begin(), plane.Bits.end(), Byte(255));
      const int times = int(random() % 40);
      TGreyPlane reference = plane;
      for (int pass = 0; pass < times; ++pass)
        detail::BlurPassBlock(reference.Bits.data(), reference.Width, reference.Height,
                              reference.Width, 1, 1);
      BlurPlane(plane, times);
      ASSERT_EQ(plane.Bits, reference.Bits) << size.W << " x " << size.H << ", trial " << trial;
    }
  }
}

// A caption blurred 1500 times keeps the arithmetic of the passes (its shadow has faded to 0
// long before) and costs what its coverage covers, not 1500 passes over a 3000-pixel map.
TEST_F(AbuseTest, AHeavilyBlurredCaptionHasFadedAndStaysItsSize) {
  TLythCaption* caption = MainForm->LythLabel6->Caption();
  caption->SetAntiAlias(false);
  caption->Shadow()->SetBlur(1500);
  EXPECT_EQ(caption->ShadowMap()->Width(), caption->TextMap()->Width() + 3000);
  EXPECT_EQ(caption->ShadowMap()->Height(), caption->TextMap()->Height() + 3000);
  const TBitmap* map = caption->ShadowMap();
  bool any = false;
  for (int y = 0; y < map->Height() && !any; ++y)
    for (int x = 0; x < map->Width() * 3 && !any; ++x) any = map->ScanLine(y)[x] != 0;
  EXPECT_FALSE(any);
  EXPECT_NO_THROW(Application->RunUntilIdle());
}

}  // namespace
}  // namespace lyth
