// The alpha image button: default pictures, AutoSize, change reactions, painting over the
// picked-up background, and loading from a form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lyth/controls/LythButton.h"
#include "lyth/controls/LythTitleBar.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/raster/LythGraphics.h"
#include "tests/support/WidgetTest.h"

namespace lyth {
namespace {

using lyth::testing::Blend;
using lyth::testing::FormData;
using lyth::testing::Pixels;
using lyth::testing::Solid;

// A picture whose bytes vary with the place: blue 3x + 7y, green 11x + y, red x * y.
std::unique_ptr<TBitmap> Picture(int w, int h, int salt = 0) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Byte* p = b->ScanLine(y) + 3 * x;
      p[0] = Byte(3 * x + 7 * y + salt);
      p[1] = Byte(11 * x + y + salt);
      p[2] = Byte(x * y + salt);
    }
  return b;
}

// Counts its paints; can start a paint as if one were already running.
class TProbeButton : public TLythButton {
 public:
  using TLythButton::TLythButton;
  void NestedPaint() {
    painting_ = true;
    Paint();
    painting_ = false;
  }
};

class ButtonTest : public lyth::testing::HeadlessTest {
 protected:
  TForm* MakeForm(TColor Background) {
    TForm* form = lyth::testing::BorderlessForm(100, 100, 200, 120);
    form->SetColor(Background);
    form->Show();
    return form;
  }
  TPixelView Shown(TForm* form) { return headless->PresentedPixels(form->NativeWindow()); }
};

TEST_F(ButtonTest, DefaultPicturesComeFromTheProgramsResources) {
  TBitmap rgb, alpha;
  rgb.LoadFromResourceName(HInstance, "LythButtonRGB");  // stored as LYTHBUTTONRGB
  alpha.LoadFromResourceName(HInstance, "lythbuttonalpha");
  ASSERT_EQ(rgb.Width(), 56);
  ASSERT_EQ(rgb.Height(), 27);

  TLythButton button(nullptr);
  EXPECT_TRUE(button.AutoSize());
  EXPECT_EQ(button.Width(), 56);
  EXPECT_EQ(button.Height(), 27);
  EXPECT_EQ(button.ButtonMap()->RGBMap()->PixelFormat(), pf24bit);
  EXPECT_EQ(button.ButtonMap()->AlphaMap()->PixelFormat(), pf24bit);
  EXPECT_EQ(Pixels(*button.ButtonMap()->RGBMap()), Pixels(rgb));
  EXPECT_EQ(Pixels(*button.ButtonMap()->AlphaMap()), Pixels(alpha));
}

TEST_F(ButtonTest, AutoSizeTakesTheCommonPartOfBothMaps) {
  TLythButton button(nullptr);
  std::vector<TObject*> senders;
  button.OnChange = [&](TObject* Sender) { senders.push_back(Sender); };
  button.ButtonMap()->SetMap(0, Picture(40, 30).get());
  EXPECT_EQ(button.Width(), 40);
  EXPECT_EQ(button.Height(), 27);
  button.ButtonMap()->SetMap(1, Solid(50, 20, clWhite).get());
  EXPECT_EQ(button.Width(), 40);
  EXPECT_EQ(button.Height(), 20);
  ASSERT_FALSE(senders.empty());
  for (TObject* s : senders) EXPECT_EQ(s, &button);

  // Off: a new picture leaves the size alone and raises no change of size, but still notifies.
  button.SetAutoSize(false);
  senders.clear();
  button.ButtonMap()->SetMap(0, Picture(70, 50).get());
  button.ButtonMap()->SetMap(1, Solid(70, 50, clWhite).get());
  EXPECT_EQ(button.Width(), 40);
  EXPECT_EQ(button.Height(), 20);
  EXPECT_FALSE(senders.empty());
  // Turning it off again does nothing; turning it on (also when on) re-sizes and notifies.
  senders.clear();
  button.SetAutoSize(false);
  EXPECT_TRUE(senders.empty());
  button.SetAutoSize(true);
  EXPECT_EQ(button.Width(), 70);
  EXPECT_EQ(button.Height(), 50);
  button.SetAutoSize(true);
  EXPECT_EQ(senders.size(), 2u);
}

TEST_F(ButtonTest, PaintsTheMapOverWhatLiesBeneath) {
  const TColor back = RGB(40, 120, 200);
  TForm* form = MakeForm(back);
  auto* button = new TLythButton(form);
  button->SetLeft(30);
  button->SetTop(20);
  button->SetParent(form);
  auto rgb = Picture(40, 30);
  auto alpha = Picture(50, 20, 90);
  button->ButtonMap()->SetMap(0, rgb.get());
  button->ButtonMap()->SetMap(1, alpha.get());
  Application->RunUntilIdle();
  ASSERT_EQ(button->BoundsRect(), Rect(30, 20, 70, 40));

  TPixelView v = Shown(form);
  const Byte bg[3] = {GetBValue(back), GetGValue(back), GetRValue(back)};
  bool same = true;
  for (int y = 0; y < 20 && same; ++y)
    for (int x = 0; x < 40 && same; ++x)
      for (int k = 0; k < 3; ++k) {
        const int s = rgb->ScanLine(y)[3 * x + k], a = alpha->ScanLine(y)[3 * x + k];
        same = same && v.At(30 + x, 20 + y)[k] == Blend(s, a, bg[k]);
      }
  EXPECT_TRUE(same) << "every pixel is the map blended over the form's colour";
  EXPECT_EQ(v.At(29, 20)[0], bg[0]);
  EXPECT_EQ(v.At(70, 39)[0], bg[0]);

  // Unchanged, pressed, hovered or disabled: the same pixels again; a click still clicks.
  const std::vector<Byte> first = Pixels(v, {0, 0, 200, 120});
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  button->Invalidate();
  Application->RunUntilIdle();
  EXPECT_EQ(Pixels(Shown(form), {0, 0, 200, 120}), first);
  headless->MoveMouse(100 + 35, 100 + 25);
  headless->Press();
  Application->RunUntilIdle();
  EXPECT_EQ(Pixels(Shown(form), {0, 0, 200, 120}), first);
  headless->Release();
  Application->RunUntilIdle();
  EXPECT_EQ(clicks, 1);
  button->SetEnabled(false);
  button->Invalidate();
  Application->RunUntilIdle();
  EXPECT_EQ(Pixels(Shown(form), {0, 0, 200, 120}), first);
}

TEST_F(ButtonTest, ALargerPictureIsCutAtTheButtonsEdges) {
  TForm* form = MakeForm(clBlack);
  auto* button = new TLythButton(form);
  button->SetAutoSize(false);
  button->SetBounds(10, 10, 20, 15);
  button->SetParent(form);
  button->ButtonMap()->SetMap(0, Solid(60, 60, clWhite).get());
  button->ButtonMap()->SetMap(1, Solid(60, 60, clWhite).get());
  Application->RunUntilIdle();
  EXPECT_EQ(button->Width(), 20);
  TPixelView v = Shown(form);
  EXPECT_EQ(v.At(29, 24)[0], 254);
  EXPECT_EQ(v.At(30, 24)[0], 0);
  EXPECT_EQ(v.At(29, 25)[0], 0);
}

// What the button picks up includes the controls painted before it: a fully transparent picture
// over a title bar shows the title bar, darkened by one step (d * 255 div 256).
TEST_F(ButtonTest, PicksUpEarlierControlsBeneathIt) {
  TForm* form = MakeForm(RGB(200, 200, 200));
  auto* title = new TLythTitleBar(form);
  title->SetParent(form);
  title->Caption()->SetText("Title");
  auto* button = new TLythButton(form);
  button->SetParent(form);
  button->SetLeft(5);
  button->SetTop(2);
  Application->RunUntilIdle();
  button->Hide();
  Application->RunUntilIdle();
  const std::vector<Byte> under = Pixels(Shown(form), {5, 2, 5 + 25, 2 + 25});

  button->ButtonMap()->SetMap(0, Solid(25, 25, clBlack).get());
  button->ButtonMap()->SetMap(1, Solid(25, 25, clBlack).get());
  button->Show();
  Application->RunUntilIdle();
  const std::vector<Byte> shown = Pixels(Shown(form), {5, 2, 5 + 25, 2 + 25});
  ASSERT_EQ(shown.size(), under.size());
  std::vector<Byte> expected;
  for (Byte d : under) expected.push_back(Byte(Blend(0, 0, d)));
  EXPECT_EQ(shown, expected);
}

TEST_F(ButtonTest, WithoutAreaOrWhilePaintingNothingIsDrawn) {
  TForm* form = MakeForm(RGB(10, 20, 30));
  auto* button = new TProbeButton(form);
  button->SetParent(form);
  Application->RunUntilIdle();
  const std::vector<Byte> surface = Pixels(form->Surface(), {0, 0, 200, 120});
  TCanvas* canvas = button->Canvas();
  const int locks = canvas->LockCount();
  button->NestedPaint();
  EXPECT_EQ(canvas->LockCount(), locks);
  EXPECT_EQ(Pixels(form->Surface(), {0, 0, 200, 120}), surface);

  button->SetAutoSize(false);
  button->SetWidth(0);
  button->Paint();
  EXPECT_EQ(canvas->LockCount(), locks);
  EXPECT_EQ(Pixels(form->Surface(), {0, 0, 200, 120}), surface);
}

// The demo's exit button: the constructor's 56 x 27, AutoSize (stored before the pictures)
// re-sizes to it again, then the stored 25 x 25 colour picture makes it 25 x 25 while the alpha
// map is still the default.
TEST_F(ButtonTest, LoadingTheExitButtonEndsAt25By25) {
  auto cross = Picture(25, 25);
  auto crossAlpha = Solid(25, 25, RGB(170, 170, 170));
  const std::string head =
      "object F: TForm\n"
      "  object LythButton2: TLythButton\n"
      "    Left = 344\n    Top = 6\n    Width = 25\n    Height = 25\n"
      "    Hint = 'Exit'\n    ShowHint = True\n    AutoSize = True\n"
      "    ButtonMap.RGBMap.Data = {" +
      FormData(*cross) + "}\n";
  const std::string tail = "  end\nend\n";

  RegisterLythButton();
  auto* half = new TForm(Application);
  ReadForm(half, head + tail, "half.lfm");
  auto* b = dynamic_cast<TLythButton*>(half->FindComponent("LythButton2"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 25);
  EXPECT_EQ(b->Height(), 25);
  EXPECT_EQ(b->ButtonMap()->AlphaMap()->Width(), 56);
  EXPECT_EQ(b->ButtonMap()->AlphaMap()->Height(), 27);

  auto* whole = new TForm(Application);
  half->SetName("Half");  // the next form text names its form F as well
  ReadForm(whole, head + "    ButtonMap.AlphaMap.Data = {" + FormData(*crossAlpha) + "}\n" + tail,
           "whole.lfm");
  b = dynamic_cast<TLythButton*>(whole->FindComponent("LythButton2"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->BoundsRect(), Rect(344, 6, 369, 31));
  EXPECT_EQ(Pixels(*b->ButtonMap()->RGBMap()), Pixels(*cross));
  EXPECT_EQ(Pixels(*b->ButtonMap()->AlphaMap()), Pixels(*crossAlpha));
  EXPECT_EQ(b->Hint(), "Exit");
}

}  // namespace
}  // namespace lyth
