// The title fade bar, the title caption and the title bar: ramps, drawing, painting, renaming,
// dragging the window and hiding the system caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lyth/controls/LythPanel.h"
#include "lyth/controls/LythTitleBar.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/Windows.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/raster/LythGraphics.h"
#include "tests/support/WidgetTest.h"

namespace lyth {
namespace {

// The grey level of each column of row 0; fails when a row differs from row 0 or a pixel's
// channels differ.
std::vector<int> Columns(const TBitmap* map) {
  std::vector<int> out;
  if (map->Height() == 0) return out;
  for (int x = 0; x < map->Width(); ++x) out.push_back(map->ScanLine(0)[3 * x]);
  for (int y = 0; y < map->Height(); ++y)
    for (int x = 0; x < map->Width(); ++x) {
      const Byte* p = map->ScanLine(y) + 3 * x;
      EXPECT_TRUE(p[0] == out[x] && p[1] == out[x] && p[2] == out[x])
          << "pixel " << x << "," << y << " differs from row 0";
    }
  return out;
}

std::vector<int> Slice(const std::vector<int>& v, int from, int to) {
  return {v.begin() + from, v.begin() + to + 1};
}

struct TBarSettings {
  Word Width;
  Word SideFade;
  TOpacity Start;
  TOpacity End;
  Word Height = 15;
};

void Configure(TLythTitleFadeBar& bar, const TBarSettings& s) {
  bar.SetSideFade(s.SideFade);
  bar.SetHeight(s.Height);
  bar.SetStartOpacity(s.Start);
  bar.SetEndOpacity(s.End);
  bar.SetBarWidth(s.Width);
}

TEST(FadeBar, StartsBlueFifteenHighAtEightWithoutAMap) {
  TLythTitleFadeBar bar;
  EXPECT_EQ(bar.Color(), clBlue);
  EXPECT_EQ(bar.Height(), 15);
  EXPECT_EQ(bar.BarWidth(), 0);
  EXPECT_EQ(bar.Top(), 8);
  EXPECT_EQ(bar.SideFade(), 0);
  EXPECT_EQ(bar.StartOpacity(), 100);
  EXPECT_EQ(bar.EndOpacity(), 0);
  EXPECT_EQ(bar.FadeMap()->Width(), 0);
  bar.SetSideFade(4);  // still no width: nothing is built
  EXPECT_EQ(bar.FadeMap()->Width(), 0);
}

TEST(FadeBar, RampsHoldTheirGreyLevels) {
  struct TCase {
    const char* Name;
    TBarSettings Bar;
    int From, To;  // columns compared
    std::vector<int> Levels;
  };
  const TCase cases[] = {
      {"demo bar: left fade", {373, 5, 75, 0}, 0, 4, {0, 38, 76, 114, 153}},
      {"demo bar: main ramp starts at 75", {373, 5, 75, 0}, 5, 5, {191}},
      {"demo bar: main ramp ends at 2", {373, 5, 75, 0}, 365, 367, {5, 5, 5}},
      {"demo bar: right fade from 0", {373, 5, 75, 0}, 368, 372, {0, 0, 0, 0, 0}},
      {"end opacity 50: main ramp ends at 52", {373, 5, 75, 50}, 367, 367, {132}},
      {"end opacity 50: right fade", {373, 5, 75, 50}, 368, 372, {127, 104, 79, 53, 28}},
      {"overlapping end fades",
       {10, 6, 100, 100},
       0,
       9,
       {0, 40, 84, 127, 255, 214, 170, 130, 86, 45}},
      {"rising ramp starts at 0", {20, 0, 0, 100}, 0, 1, {0, 12}},
      {"rising ramp ends at 95", {20, 0, 0, 100}, 18, 19, {229, 242}},
      {"flat band", {12, 0, 40, 40}, 0, 11, std::vector<int>(12, 102)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLythTitleFadeBar bar;
    Configure(bar, c.Bar);
    ASSERT_EQ(bar.FadeMap()->Width(), c.Bar.Width);
    ASSERT_EQ(bar.FadeMap()->Height(), c.Bar.Height);
    EXPECT_EQ(Slice(Columns(bar.FadeMap()), c.From, c.To), c.Levels);
  }
}

// A SideFade at or past the width is taken as the width: the right fade, written last, covers
// the bar. Nothing is written outside the map.
TEST(FadeBar, SideFadeAtOrAboveTheWidthStaysInsideTheMap) {
  for (Word side : {Word(4), Word(5), Word(6), Word(1000), Word(65535)}) {
    SCOPED_TRACE("SideFade " + std::to_string(side));
    TLythTitleFadeBar bar;
    Configure(bar, {4, side, 100, 100, 3});
    ASSERT_EQ(bar.FadeMap()->Width(), 4);
    ASSERT_EQ(bar.FadeMap()->Height(), 3);
    EXPECT_EQ(Columns(bar.FadeMap()), (std::vector<int>{255, 193, 130, 66}));
  }
  // One below the width: the two fades overlap and the right one holds all but column 0.
  TLythTitleFadeBar bar;
  Configure(bar, {4, 3, 100, 100, 3});
  EXPECT_EQ(Columns(bar.FadeMap()), (std::vector<int>{0, 255, 170, 86}));
}

TEST(FadeBar, FadeColumnsWritesOnlyColumnsInsideTheBitmap) {
  TBitmap map;
  map.SetSize(5, 2);
  FillBitmap(&map, RGB(7, 7, 7));
  TLythTitleFadeBar::FadeColumns(&map, 3, 100, 0, 100);  // 98 columns, two of them inside
  EXPECT_EQ(Columns(&map), (std::vector<int>{7, 7, 7, 0, 2}));
  TLythTitleFadeBar::FadeColumns(&map, 4, 3, 100, 100);  // Last < First: nothing
  EXPECT_EQ(Columns(&map), (std::vector<int>{7, 7, 7, 0, 2}));
  // All 65536 columns: the count does not wrap to 0.
  TLythTitleFadeBar::FadeColumns(&map, 0, 65535, 100, 0);
  EXPECT_EQ(Columns(&map), (std::vector<int>{255, 255, 255, 255, 255}));
  TLythTitleFadeBar::FadeColumns(nullptr, 0, 3, 0, 100);
}

TEST(FadeBar, WritersNotifyOnlyOnChangeAndColourAndTopKeepTheMap) {
  TLythTitleFadeBar bar;
  Configure(bar, {40, 3, 80, 10});
  std::vector<TObject*> senders;
  bar.OnChange = [&](TObject* Sender) { senders.push_back(Sender); };
  const std::vector<int> before = Columns(bar.FadeMap());

  bar.SetSideFade(3);
  bar.SetHeight(15);
  bar.SetStartOpacity(80);
  bar.SetEndOpacity(10);
  bar.SetBarWidth(40);
  bar.SetColor(clBlue);
  bar.SetTop(8);
  EXPECT_TRUE(senders.empty());

  bar.SetColor(clRed);
  bar.SetTop(-3);
  EXPECT_EQ(senders.size(), 2u);
  EXPECT_EQ(Columns(bar.FadeMap()), before);
  bar.SetEndOpacity(90);
  ASSERT_EQ(senders.size(), 3u);
  EXPECT_EQ(senders.back(), &bar);
  EXPECT_NE(Columns(bar.FadeMap()), before);

  // Height 0: the map keeps its size and content, and nothing is drawn.
  const std::vector<int> kept = Columns(bar.FadeMap());
  bar.SetHeight(0);
  EXPECT_EQ(bar.FadeMap()->Height(), 15);
  bar.SetBarWidth(20);
  EXPECT_EQ(bar.FadeMap()->Width(), 40);
  EXPECT_EQ(Columns(bar.FadeMap()), kept);
  TBitmap canvas;
  canvas.SetSize(40, 30);
  FillBitmap(&canvas, clWhite);
  bar.Draw(canvas.Canvas());
  for (int y = 0; y < 30; ++y) EXPECT_EQ(canvas.Canvas()->Pixel(5, y), clWhite) << y;
}

TEST(FadeBar, DrawBlendsTheColourAtTheLeftEdgeAndTop) {
  TLythTitleFadeBar bar;
  Configure(bar, {20, 0, 100, 100, 4});
  bar.SetTop(3);
  bar.SetColor(clBlue);
  TBitmap canvas;
  canvas.SetSize(30, 10);
  FillBitmap(&canvas, RGB(100, 100, 100));
  bar.Draw(canvas.Canvas());
  TCanvas& c = *canvas.Canvas();
  EXPECT_EQ(c.Pixel(0, 3), RGB(0, 0, 254));
  EXPECT_EQ(c.Pixel(19, 6), RGB(0, 0, 254));
  EXPECT_EQ(c.Pixel(0, 2), RGB(100, 100, 100));
  EXPECT_EQ(c.Pixel(0, 7), RGB(100, 100, 100));
  EXPECT_EQ(c.Pixel(20, 4), RGB(100, 100, 100));
}

// Counts the rebuilds of its maps.
class TCountingCaption : public TLythTitleCaption {
 public:
  void Changed(TObject* Sender) override {
    ++rebuilds;
    TLythTitleCaption::Changed(Sender);
  }
  int rebuilds = 0;
};

TEST(TitleCaption, StartsWhiteArialAtTenAndMovesWithoutRebuilding) {
  TCountingCaption caption;
  EXPECT_EQ(caption.Left(), 10);
  EXPECT_EQ(caption.Top(), 0);
  EXPECT_EQ(caption.Font()->Name(), "Arial");
  EXPECT_EQ(caption.Font()->Color(), clWhite);
  EXPECT_EQ(caption.Font()->Height(), 25);
  int notes = 0;
  caption.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &caption);
    ++notes;
  };
  caption.SetLeft(10);
  caption.SetTop(0);
  EXPECT_EQ(notes, 0);
  caption.SetLeft(14);
  caption.SetTop(-2);
  EXPECT_EQ(notes, 2);
  EXPECT_EQ(caption.rebuilds, 0);
  caption.SetText("Title");
  EXPECT_EQ(caption.rebuilds, 1);
  EXPECT_EQ(notes, 3);
}

// Records the window-move requests it gets, and the mouse capture at that moment.
class TMoveProbe : public TForm {
 public:
  using TForm::TForm;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_SYSCOMMAND) {
      requests.push_back(Message.WParam);
      captureAtRequest = Application->CaptureControl();
    }
    TForm::WndProc(Message);
  }
  std::vector<WPARAM> requests;
  TControl* captureAtRequest = nullptr;
};

// Counts its paints; can start a paint as if one were already running.
class TProbeTitleBar : public TLythTitleBar {
 public:
  using TLythTitleBar::TLythTitleBar;
  void Paint() override {
    ++paints;
    TLythTitleBar::Paint();
  }
  void NestedPaint() {
    painting_ = true;
    TLythTitleBar::Paint();
    painting_ = false;
  }
  int paints = 0;
};

class TitleBarTest : public lyth::testing::HeadlessTest {
 protected:
  // The demo's arrangement: a borderless form at (100, 100) with a 375 x 344 client area, a
  // panel filling it, a title bar (Bar.Top 8, Bar.Height 15) dragging the form.
  void MakeWindow() {
    form = lyth::testing::BorderlessForm<TMoveProbe>(100, 100, 375, 344);
    panel = new TLythPanel(form);
    panel->SetParent(form);
    panel->SetAlign(alClient);
    panel->SetBevelWidth(5);
    bar = new TProbeTitleBar(form);
    bar->SetParent(panel);
    bar->SetMoveObject(form);
    bar->Bar()->SetSideFade(5);
    bar->Bar()->SetStartOpacity(75);
    bar->Bar()->SetEndOpacity(0);
    bar->Caption()->SetText("Verane's Lyth Pack Demo");
    bar->Caption()->Font()->SetStyle(TFontStyles{fsItalic});
    form->Show();
    Application->RunUntilIdle();
  }
  std::vector<Byte> Shown() {
    return lyth::testing::Pixels(headless->PresentedPixels(form->NativeWindow()));
  }

  TMoveProbe* form = nullptr;
  TLythPanel* panel = nullptr;
  TProbeTitleBar* bar = nullptr;
};

TEST_F(TitleBarTest, IsAlignedToTheTopAndStartsWithoutMoveObject) {
  TLythTitleBar loose(nullptr);
  EXPECT_EQ(loose.Align(), alTop);
  EXPECT_EQ(loose.Height(), 35);
  EXPECT_EQ(loose.MoveObject(), nullptr);
  EXPECT_EQ(loose.Bar()->BarWidth(), Word(loose.Width()));
  EXPECT_EQ(loose.Caption()->Text(), "");

  MakeWindow();
  EXPECT_EQ(bar->BoundsRect(), Rect(1, 1, 374, 36));
  EXPECT_EQ(bar->Bar()->BarWidth(), 373);
  EXPECT_EQ(bar->Bar()->FadeMap()->Width(), 373);
}

TEST_F(TitleBarTest, ACaptionShowingTheNameFollowsARename) {
  TLythTitleBar title(nullptr);
  title.SetName("TitleBar");
  EXPECT_EQ(title.Caption()->Text(), "TitleBar");
  title.SetName("Renamed");
  EXPECT_EQ(title.Caption()->Text(), "Renamed");
  title.Caption()->SetText("renamed");  // differs in case: no longer the name
  title.SetName("Third");
  EXPECT_EQ(title.Caption()->Text(), "renamed");
  EXPECT_EQ(title.Name(), "Third");
}

TEST_F(TitleBarTest, ALeftPressOnTheBandDragsTheWindow) {
  MakeWindow();
  struct TCase {
    int Y;
    TMouseButton Button;
    bool Moves;
  };
  const TCase cases[] = {{7, mbLeft, false}, {8, mbLeft, true},   {15, mbLeft, true},
                         {22, mbLeft, true}, {23, mbLeft, false}, {10, mbRight, false},
                         {0, mbLeft, false}, {30, mbLeft, false}, {10, mbMiddle, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("Y " + std::to_string(c.Y) + " button " + std::to_string(int(c.Button)));
    form->requests.clear();
    form->captureAtRequest = bar;
    // Bar pixels (x, y) are client pixels (1 + x, 1 + y) of the form.
    headless->StepClock(1000);  // no double clicks
    headless->Click(100 + 1 + 200, 100 + 1 + c.Y, c.Button);
    Application->RunUntilIdle();
    if (c.Moves) {
      EXPECT_EQ(form->requests, std::vector<WPARAM>{0xF012});
      EXPECT_EQ(form->captureAtRequest, nullptr) << "the capture is released first";
    } else {
      EXPECT_TRUE(form->requests.empty());
    }
  }

  // Dragging: the window follows the pointer until the button is released. X does not matter.
  headless->StepClock(1000);
  headless->MoveMouse(100 + 1 + 3, 100 + 1 + 12);
  headless->Press();
  headless->MoveMouse(100 + 1 + 3 + 30, 100 + 1 + 12 + 20);
  headless->MoveMouse(100 + 1 + 3 + 40, 100 + 1 + 12 + 25);
  headless->Release();
  Application->RunUntilIdle();
  EXPECT_EQ(form->Left(), 140);
  EXPECT_EQ(form->Top(), 125);
}

TEST_F(TitleBarTest, APressWithoutOrAfterTheMoveObjectDoesNothing) {
  MakeWindow();
  bar->SetMoveObject(nullptr);
  bar->MouseDown(mbLeft, {}, 10, 10);
  EXPECT_TRUE(form->requests.empty());

  // Another window as the target, destroyed while the title bar lives on. Watching it puts
  // nothing into its component list.
  auto* other = new TMoveProbe(Application);
  bar->SetMoveObject(other);
  EXPECT_EQ(bar->MoveObject(), other);
  EXPECT_EQ(other->ComponentCount(), 0);
  bar->MouseDown(mbLeft, {}, 10, 10);
  EXPECT_EQ(other->requests, std::vector<WPARAM>{0xF012});
  delete other;
  EXPECT_EQ(bar->MoveObject(), nullptr);
  bar->MouseDown(mbLeft, {}, 10, 10);
  EXPECT_TRUE(form->requests.empty());

  // A former target destroyed after re-targeting does not touch the title bar; a title bar
  // destroyed before its target leaves nothing that the target's end would reach (the sanitizer
  // build sees either as a use after free).
  auto* second = new TMoveProbe(Application);
  auto* third = new TMoveProbe(Application);
  bar->SetMoveObject(second);
  bar->SetMoveObject(third);
  delete second;
  EXPECT_EQ(bar->MoveObject(), third);
  EXPECT_EQ(form->ComponentCount(), 2);  // the panel and the title bar
  delete bar;
  bar = nullptr;
  delete third;
}

TEST_F(TitleBarTest, TheFirstPaintAtANewWidthRebuildsAndAsksForOneMoreRepaint) {
  MakeWindow();
  EXPECT_FALSE(form->PaintQueued());
  form->SetClientWidth(300);
  ASSERT_EQ(bar->Width(), 298);
  EXPECT_EQ(bar->Bar()->BarWidth(), 373) << "the width reaches the bar only when painting";
  bar->paints = 0;
  form->PaintPending();
  EXPECT_EQ(bar->paints, 1);
  EXPECT_EQ(bar->Bar()->BarWidth(), 298);
  EXPECT_EQ(bar->Bar()->FadeMap()->Width(), 298);
  EXPECT_TRUE(form->PaintQueued()) << "the rebuilt bar asked for one more repaint";
  form->PaintPending();
  EXPECT_EQ(bar->paints, 2);
  EXPECT_FALSE(form->PaintQueued());
  Application->RunUntilIdle();
  EXPECT_EQ(bar->paints, 2);
}

TEST_F(TitleBarTest, PaintingLocksOnceAndAnUnchangedWindowRepaintsIdentically) {
  MakeWindow();
  const std::vector<Byte> first = Shown();
  bar->Invalidate();
  Application->RunUntilIdle();
  EXPECT_EQ(Shown(), first);
  panel->Invalidate();
  Application->RunUntilIdle();
  EXPECT_EQ(Shown(), first);

  // The bar and the caption were drawn: the band is blue at column 5 (75 %), the caption's text
  // is white somewhere, and above the band the panel's face shows.
  TPixelView v = headless->PresentedPixels(form->NativeWindow());
  EXPECT_GT(v.At(1 + 5, 1 + 20)[0], v.At(1 + 5, 1 + 20)[2] + 100);

  // A paint that starts while one is running returns at once and leaves the lock alone.
  TCanvas* canvas = bar->Canvas();
  const int locks = canvas->LockCount();
  bar->NestedPaint();
  EXPECT_EQ(canvas->LockCount(), locks);
  EXPECT_EQ(Shown(), first);

  // Any change of a part repaints.
  bar->paints = 0;
  bar->Caption()->SetLeft(40);
  bar->Bar()->SetColor(clRed);
  Application->RunUntilIdle();
  EXPECT_EQ(bar->paints, 1);
  EXPECT_NE(Shown(), first);
}

TEST_F(TitleBarTest, AShadowReachingLeftOfTheBarIsCutAtTheBarsLeftEdge) {
  // Caption at the bar's left edge, its shadow starting OffsetX - Blur = -2 columns from it: the
  // columns left of the bar (the panel's edge at form column 0) stay as they are, and the bar
  // shows the shadow from its map's third column on.
  MakeWindow();
  bar->Bar()->SetHeight(0);
  bar->Caption()->SetLeft(0);
  bar->Caption()->Shadow()->SetBlur(3);
  bar->Caption()->Shadow()->SetOffsetX(1);
  bar->Caption()->Shadow()->SetOpacity(100);
  bar->Caption()->SetText("Verane's");
  bar->SetVisible(false);
  Application->RunUntilIdle();
  const std::vector<Byte> before = Shown();
  bar->SetVisible(true);
  Application->RunUntilIdle();
  const std::vector<Byte> after = Shown();

  // What the caption gives drawn at (0, Top) onto the panel's face beneath the bar.
  const TRect r = bar->BoundsRect();
  ASSERT_EQ(r.Left, 1);
  const int formWidth = form->ClientWidth();
  TBitmap expected;
  expected.SetPixelFormat(pf24bit);
  expected.SetSize(r.Width(), r.Height());
  for (int y = 0; y < r.Height(); ++y)
    std::copy_n(before.begin() + (std::size_t(r.Top + y) * formWidth + r.Left) * 3, 3 * r.Width(),
                expected.ScanLine(y));
  bar->Caption()->Draw(expected.Canvas(), 0, bar->Caption()->Top());

  int shadowAtLeftEdge = 0;
  for (int y = 0; y < form->ClientHeight(); ++y)
    for (int x = 0; x < formWidth; ++x) {
      const std::size_t i = (std::size_t(y) * formWidth + x) * 3;
      const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      const Byte* want = inside ? expected.ScanLine(y - r.Top) + 3 * (x - r.Left) : &before[i];
      ASSERT_TRUE(std::equal(want, want + 3, &after[i])) << x << "," << y;
      // A shadow pixel: darker than beneath by more than the blend's rounding.
      if (inside && x == r.Left && want[0] + 2 < before[i]) ++shadowAtLeftEdge;
    }
  // The shadow does reach the bar's first column.
  EXPECT_GT(shadowAtLeftEdge, 0);
}

TEST_F(TitleBarTest, HideCaptionClearsTheCaptionBitsAndKeepsTheClientHeight) {
  TLythTitleBar title(nullptr);
  auto* framed = new TForm(Application);
  framed->SetBounds(10, 20, 300, 200);
  framed->Show();
  const LONG style = GetWindowLongA(framed->Handle(), GWL_STYLE);
  ASSERT_EQ(style & LONG(WS_CAPTION), LONG(WS_CAPTION));
  title.HideCaption(framed);
  EXPECT_EQ(GetWindowLongA(framed->Handle(), GWL_STYLE), style & ~LONG(WS_CAPTION));
  EXPECT_EQ(framed->Height(), framed->ClientHeight());

  auto* bare = new TForm(Application);
  bare->SetBorderStyle(bsNone);
  bare->SetBounds(10, 20, 375, 344);
  const LONG bareStyle = GetWindowLongA(bare->Handle(), GWL_STYLE);
  title.HideCaption(bare);
  EXPECT_EQ(GetWindowLongA(bare->Handle(), GWL_STYLE), bareStyle);
  EXPECT_EQ(bare->Height(), 344);
  EXPECT_EQ(bare->ClientHeight(), 344);
  title.HideCaption(nullptr);
}

// Loading: named first (the caption takes the name), then the stored values in order; the stored
// MoveObject "Owner" is the form.
TEST_F(TitleBarTest, LoadsFromAFormText) {
  const char* text =
      "object F: TForm\n"
      "  object TitleBar: TLythTitleBar\n"
      "    Left = 1\n    Top = 1\n    Width = 373\n    Height = 32\n"
      "    Hint = 'Read source code and see how to hide original form caption.'\n"
      "    ShowHint = True\n"
      "    Bar.SideFade = 5\n    Bar.Color = clBlue\n    Bar.Height = 15\n    Bar.Top = 8\n"
      "    Bar.StartOpacity = 75\n    Bar.EndOpacity = 0\n"
      "    Caption.AntiAlias = True\n"
      "    Caption.Font.Color = clWhite\n    Caption.Font.Height = 25\n"
      "    Caption.Font.Name = 'Impact'\n    Caption.Font.Style = [fsItalic]\n"
      "    Caption.Opacity = 100\n"
      "    Caption.Shadow.Blur = 3\n    Caption.Shadow.OffsetX = 4\n"
      "    Caption.Text = 'Verane''s Lyth Pack Demo'\n"
      "    Caption.Top = 0\n    Caption.Left = 10\n"
      "    MoveObject = Owner\n"
      "  end\n"
      "end\n";
  RegisterLythTitleBar();  // a program reading forms registers the classes they name first
  auto* root = new TForm(Application);
  ReadForm(root, text, "titlebar.lfm");
  auto* title = dynamic_cast<TLythTitleBar*>(root->FindComponent("TitleBar"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->MoveObject(), root);
  EXPECT_EQ(title->Caption()->Text(), "Verane's Lyth Pack Demo");
  EXPECT_EQ(title->Caption()->Font()->Name(), "Impact");
  EXPECT_EQ(title->Bar()->SideFade(), 5);
  EXPECT_EQ(title->Bar()->StartOpacity(), 75);
  EXPECT_EQ(title->Height(), 32);
  EXPECT_EQ(title->Hint(), "Read source code and see how to hide original form caption.");
  EXPECT_EQ(FindClass("TLythTitleBar")->FindProperty("Caption.Left"), nullptr);
  EXPECT_NE(FindClass("TLythTitleCaption")->FindProperty("Left"), nullptr);
}

}  // namespace
}  // namespace lyth
