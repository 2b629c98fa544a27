// The hint frame, the hint component and the hint window on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lyth/controls/LythHint.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/raster/LythFilters.h"
#include "lyth/raster/LythGraphics.h"
#include "tests/support/Headless.h"
#include "tests/support/WidgetTest.h"

namespace lyth {
namespace {

using lyth::testing::Pixels;
using lyth::testing::TPatternForm;

// A plain control with a hint.
class TSpot : public TGraphicControl {
 public:
  // TGraphicControl has no window of its own, so the spot's Paint draws on its parent's surface
  // and can be found only through the parent's client origin, as SpotPoint does.
  explicit TSpot(TComponent* AOwner) : TGraphicControl(AOwner) {}
  void Paint() override {
    Canvas()->Brush()->SetColor(clTeal);
    Canvas()->FillRect(ClientRect());
  }
};

// The function-local static makes the registration run once per process, however many tests call
// MakeMainForm. The comma expression throws away what RegisterClass gives and stores true.
void RegisterTestForm() {
  static const bool registered = (RegisterClass<TPatternForm, TForm>("TPatternForm"), true);
  (void)registered;
}

// The demo's hint component, as its form stores it.
const char* const kHintForm =
    "object MainForm: TPatternForm\n"
    "  object LythHint1: TLythHint\n"
    "    Frame.BorderColor = clRed\n"
    "    Frame.Color = clBlue\n"
    "    Frame.Margin = 8\n"
    "    Frame.Opacity = 25\n"
    "    Frame.Shadow.Blur = 3\n"
    "    Frame.Shadow.Color = clBlack\n"
    "    Frame.Shadow.OffsetX = 4\n"
    "    Frame.Shadow.OffsetY = 4\n"
    "    Frame.Shadow.Opacity = 35\n"
    "    Caption.AntiAlias = True\n"
    "    Caption.Font.Charset = ANSI_CHARSET\n"
    "    Caption.Font.Color = clYellow\n"
    "    Caption.Font.Height = -16\n"
    "    Caption.Font.Name = 'Impact'\n"
    "    Caption.Font.Style = []\n"
    "    Caption.Opacity = 100\n"
    "    Caption.Shadow.Blur = 3\n"
    "    Caption.Shadow.Color = clBlack\n"
    "    Caption.Shadow.OffsetX = 4\n"
    "    Caption.Shadow.OffsetY = 4\n"
    "    Caption.Shadow.Opacity = 75\n"
    "    Left = 216\n"
    "    Top = 288\n"
    "  end\n"
    "end\n";

// Red, green, blue of a pixel of a bitmap.
struct TRgb {
  int R, G, B;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};
// Assumes a 24-bit bitmap: each pixel takes three bytes in the order blue, green, red, so p[2] is
// red. Pixel 5 of a row starts at byte 15. x and y must lie inside the bitmap, as nothing checks
// them.
TRgb At(TBitmap& b, int x, int y) {
  const Byte* p = b.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

// HintWindowClass is a global that TLythHint::Loaded replaces. SetUp and TearDown both put the
// plain THintWindow back, so a test starts from a known class and leaves none of its own behind
// for the next one.
class HintTest : public lyth::testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
  }
  void Advance(std::uint64_t Ms) { lyth::testing::AdvanceClock(*headless, Ms); }
  // The main form at (100, 100), 240 x 160, with the demo's hint component read from its form
  // text, and two controls with hints.
  TPatternForm* MakeMainForm() {
    // The form text names both TPatternForm and TLythHint, so both classes are registered before
    // ReadForm has to create or fill them.
    RegisterTestForm();
    RegisterLythHint();
    Application->Initialize();
    TPatternForm* form = nullptr;
    // The first form created becomes the main form, and that is the one TLythHintWindow::FindHint
    // searches for a hint component.
    Application->CreateForm(form);
    ReadForm(form, kHintForm, "hint form");
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 240, 160);
    // The spots stand at x = 10 and x = 130, both 50 x 30 at y = 60, so they don't overlap and
    // moving the mouse between them changes the hint.
    for (int i = 0; i < 2; ++i) {
      auto* spot = new TSpot(form);
      spot->SetBounds(10 + 120 * i, 60, 50, 30);
      spot->SetParent(form);
      spot->SetHint(i == 0 ? "Here is the Lyth Pack" : "A second hint");
      spot->SetShowHint(true);
      spots[i] = spot;
    }
    form->Show();
    Application->RunUntilIdle();
    return form;
  }
  // Gives a screen point 20 right and 15 down inside the 50 x 30 spot. With the client area
  // starting at (100, 100), spot 0 gives (130, 175) and spot 1 gives (250, 175). Tests hover here
  // and work out the balloon's place from it.
  TPoint SpotPoint(TPatternForm* Form, int I) {
    const TPoint o = Form->ClientOrigin();
    return {o.X + spots[I]->Left() + 20, o.Y + spots[I]->Top() + 15};
  }
  // Copies a part of a fresh screen capture row by row, three bytes a pixel. The rectangle counts
  // its last row and column in, as HintRect does, hence the <= and the Right + 1. It must lie
  // wholly on the screen, since nothing is clipped.
  std::vector<Byte> ScreenArea(const TRect& Inclusive) {
    int w = 0, h = 0;
    std::vector<Byte> all = headless->CaptureScreen(w, h);
    std::vector<Byte> out;
    for (int y = Inclusive.Top; y <= Inclusive.Bottom; ++y)
      out.insert(out.end(), all.begin() + (y * w + Inclusive.Left) * 3,
                 all.begin() + (y * w + Inclusive.Right + 1) * 3);
    return out;
  }

  // The form owns the spots through their constructor, so these pointers are only for looking up
  // positions while that form lives.
  TSpot* spots[2] = {nullptr, nullptr};
};

// ---------------------------------------------------------------------------------------------
// The frame

TEST_F(HintTest, FrameDefaults) {
  // The frame settings in kHintForm are these same numbers, so sizes worked out from the defaults
  // also hold for the balloon read from the form text.
  TLythHintFrame frame;
  EXPECT_EQ(frame.BorderColor, clRed);
  EXPECT_EQ(frame.Color, clBlue);
  EXPECT_EQ(frame.Margin, 8);
  EXPECT_EQ(frame.Opacity, 25);
  EXPECT_EQ(frame.Shadow()->Blur(), 3);
  EXPECT_EQ(frame.Shadow()->Color(), clBlack);
  EXPECT_EQ(frame.Shadow()->OffsetX(), 4);
  EXPECT_EQ(frame.Shadow()->OffsetY(), 4);
  EXPECT_EQ(frame.Shadow()->Opacity(), 35);
  EXPECT_EQ(frame.TextWidth, 0);
  EXPECT_EQ(frame.TextHeight, 0);
}

TEST_F(HintTest, FrameGeometryIsSixteenBitAndKeepsBodyAndShadowOnTheCanvas) {
  struct TCase {
    int Margin, Blur, OffsetX, OffsetY;
    Word TextWidth, TextHeight;
    Word Inner[2], Outer[2], Caption[2];
  };
  // Inner is text + 2 * Margin: 100 + 16 = 116. Outer adds 2 * Blur and the offset without its
  // sign: 116 + 6 + 4 = 126 for an offset of 4 or -4. The body starts at max(0, Blur - Offset) and
  // the caption Margin further in, so Blur 3 and OffsetX -4 give 7 + 8 = 15. For the wrapped row,
  // 65530 + 16 - 65536 = 10.
  const TCase cases[] = {
      {8, 3, 4, 4, 100, 20, {116, 36}, {126, 46}, {8, 8}},        // the defaults
      {8, 3, -4, 4, 100, 20, {116, 36}, {126, 46}, {15, 8}},      // body at BX = 7
      {8, 3, 0, -9, 100, 20, {116, 36}, {122, 51}, {11, 20}},     // BX = 3, BY = 12
      {8, 0, 4, 4, 100, 20, {116, 36}, {120, 40}, {8, 8}},        // no blur
      {0x10008, 3, 4, 4, 100, 20, {116, 36}, {126, 46}, {8, 8}},  // only Margin's low 16 bits
      {8, 3, 4, 4, 65530, 20, {10, 36}, {20, 46}, {8, 8}},        // wraps modulo 65536
  };
  for (const TCase& c : cases) {
    TLythHintFrame frame;
    frame.Margin = c.Margin;
    frame.Shadow()->SetBlur(Word(c.Blur));
    frame.Shadow()->SetOffsetX(c.OffsetX);
    frame.Shadow()->SetOffsetY(c.OffsetY);
    frame.TextWidth = c.TextWidth;
    frame.TextHeight = c.TextHeight;
    EXPECT_EQ(frame.GetInnerWidth(), c.Inner[0]) << c.OffsetX;
    EXPECT_EQ(frame.GetInnerHeight(), c.Inner[1]) << c.OffsetX;
    EXPECT_EQ(frame.GetOuterWidth(), c.Outer[0]) << c.OffsetX;
    EXPECT_EQ(frame.GetOuterHeight(), c.Outer[1]) << c.OffsetX;
    // The row that wraps checks the size arithmetic alone and is not painted, so its Caption pair
    // is not compared.
    if (c.TextWidth > 1000) continue;
    TBitmap canvas;
    canvas.SetSize(frame.GetOuterWidth(), frame.GetOuterHeight());
    // CaptionLeft and CaptionTop are results of Paint, so the frame has to be painted before they
    // are read.
    frame.Paint(canvas.Canvas());
    EXPECT_EQ(frame.CaptionLeft, c.Caption[0]) << c.OffsetX;
    EXPECT_EQ(frame.CaptionTop, c.Caption[1]) << c.OffsetX;
  }
}

// Paints a frame with an opaque red body (or an invisible one) and an opaque black, unblurred
// shadow on white; returns the columns where the body and the silhouette begin on the middle row.
struct TPlaced {
  int Body, Silhouette;
};
// Scans one row from the left for the first pixel of each kind. An opaque body would hide the part
// of the shadow beneath it, so the body and the silhouette are looked for in two separate
// paintings. A column that isn't found stays -1.
TPlaced PaintAndFind(int Blur, int OffsetX) {
  TLythHintFrame frame;
  frame.TextWidth = 40;
  frame.TextHeight = 10;
  // A border would cover the body's first column with its own colour and the search for red would
  // then start one pixel late.
  frame.BorderColor = clNone;
  frame.Color = clRed;
  frame.Shadow()->SetBlur(Word(Blur));
  frame.Shadow()->SetOffsetX(OffsetX);
  frame.Shadow()->SetOffsetY(0);
  frame.Shadow()->SetOpacity(100);
  TPlaced placed{-1, -1};
  for (int pass = 0; pass < 2; ++pass) {
    frame.Opacity = pass == 0 ? 100 : 0;  // the second pass sees the whole silhouette
    TBitmap b;
    b.SetSize(frame.GetOuterWidth(), frame.GetOuterHeight());
    FillBitmap(&b, clWhite);
    frame.Paint(b.Canvas());
    // OffsetY is 0, so the body's top is at row Blur. The inner height is 10 + 16 = 26, which puts
    // the scanned row at Blur + 13, well away from the rounded corners.
    const int y = Blur + frame.GetInnerHeight() / 2;
    for (int x = 0; x < b.Width(); ++x) {
      const TRgb p = At(b, x, y);
      // Blending at full opacity brings 255 down to 254, so the opaque red body shows as 254 and
      // not as clRed itself.
      if (pass == 0 && p == TRgb{254, 0, 0}) {
        placed.Body = x;
        break;
      }
      // The shadow is black at full opacity on white, so half brightness separates the two.
      // Without a blur the edge is sharp and the exact threshold doesn't matter.
      if (pass == 1 && p.R < 128) {
        placed.Silhouette = x;
        break;
      }
    }
  }
  return placed;
}

TEST_F(HintTest, FramePaintPlacesTheBodyAndTheSilhouettePerOffset) {
  struct TCase {
    int Blur, OffsetX;
    TPlaced Expected;
  };
  // The shadow map is placed at max(0, OffsetX - Blur - 1) and its silhouette begins Blur + 1
  // inside it. For {0, 4} that is 3 + 1 = 4; for {0, -4} the map is held at 0, so the silhouette
  // is at 1 while the body moves to max(0, 0 + 4) = 4. An expected silhouette of -1 means it is
  // not compared.
  const TCase cases[] = {
      {0, 4, {0, 4}},   // the shadow OffsetX right of the body
      {0, 0, {0, 1}},   // the map pinned at 0: one pixel right of the body
      {0, -4, {4, 1}},  // three pixels left of the body
      {3, 4, {0, -1}},  // (with a blur the silhouette's edge is soft: only the body is checked)
      {3, 0, {3, -1}}, {3, -4, {7, -1}},
  };
  for (const TCase& c : cases) {
    const TPlaced p = PaintAndFind(c.Blur, c.OffsetX);
    EXPECT_EQ(p.Body, c.Expected.Body) << c.Blur << "/" << c.OffsetX;
    if (c.Expected.Silhouette >= 0) {
      EXPECT_EQ(p.Silhouette, c.Expected.Silhouette) << c.Blur << "/" << c.OffsetX;
    }
  }
}

// Painting is the written steps, done literally on whole bitmaps: the shadow map (the body's
// silhouette B + 1 in, blurred B times) blended over its width less two, the body blended at its
// place, the border drawn; over a patterned canvas, so every blend shows.
TEST_F(HintTest, FramePaintIsTheWrittenStepsOverWhatLiesBeneath) {
  struct TCase {
    int Blur, OffsetX, OffsetY;
    Byte Opacity, ShadowOpacity;
    TColor Border;
  };
  const TCase cases[] = {
      {3, 4, 4, 25, 35, clRed},   {0, 4, 4, 25, 35, clBlack}, {3, -4, 2, 60, 80, clNone},
      {5, 0, -3, 100, 50, clRed}, {1, 7, 9, 0, 100, clBlue},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "blur " << c.Blur << ", offset " << c.OffsetX << ", " << c.OffsetY);
    TLythHintFrame frame;
    frame.TextWidth = 37;
    frame.TextHeight = 13;
    frame.Color = clYellow;
    frame.Opacity = c.Opacity;
    frame.BorderColor = c.Border;
    frame.Shadow()->SetBlur(c.Blur);
    frame.Shadow()->SetOffsetX(c.OffsetX);
    frame.Shadow()->SetOffsetY(c.OffsetY);
    frame.Shadow()->SetOpacity(c.ShadowOpacity);
    frame.Shadow()->SetColor(clNavy);
    // With the default margin of 8 the body is 37 + 16 = 53 wide and 13 + 16 = 29 high.
    const int iw = frame.GetInnerWidth(), ih = frame.GetInnerHeight(), b = c.Blur;
    // Both canvases get the same pattern, with values wrapping at 256. It differs from pixel to
    // pixel, so a blend shifted by a pixel or left out changes the result.
    auto canvasOf = [&] {
      auto bitmap = std::make_unique<TBitmap>();
      bitmap->SetSize(frame.GetOuterWidth(), frame.GetOuterHeight());
      for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x) {
          Byte* p = bitmap->ScanLine(y) + 3 * x;
          p[0] = Byte(7 * x), p[1] = Byte(5 * y), p[2] = Byte(x * y);
        }
      return bitmap;
    };
    std::unique_ptr<TBitmap> painted = canvasOf(), expected = canvasOf();
    frame.Paint(painted->Canvas());

    TCanvas* canvas = expected->Canvas();
    TBitmap a, colour;
    // The map leaves room for the blur to spread on each side plus one pixel more. At blur 3 it is
    // 53 + 6 + 2 = 61 wide, with the silhouette starting at column 4.
    a.SetSize(iw + 2 * b + 2, ih + 2 * b + 2);
    FillBitmap(&a, clBlack);
    a.Canvas()->Pen()->SetStyle(psClear);
    // The map's grey level is the opacity of the blend at that pixel, so black around the shape
    // leaves the canvas to show through and the shape carries the shadow's opacity.
    a.Canvas()->Brush()->SetColor(OpacityToGray(c.ShadowOpacity));
    a.Canvas()->Brush()->SetStyle(bsSolid);
    a.Canvas()->RoundRect(b + 1, b + 1, b + 1 + iw - 1, b + 1 + ih - 1, 10, 10);
    BlurBitmap(&a, b);
    colour.SetSize(a.Width(), a.Height());
    FillBitmap(&colour, clNavy);
    // The shadow goes on before the body because blends don't commute: a translucent body must mix
    // with a canvas that already holds the shadow. At blur 1 and offset (7, 9) the map lands at
    // (5, 7); at blur 5 and offset (0, -3) both coordinates are held at 0.
    BlendMaps(&colour, 0, 0, Word(iw + 2 * b), Word(ih + 2 * b), &a, 0, 0, canvas,
              std::max(0, c.OffsetX - b - 1), std::max(0, c.OffsetY - b - 1));
    a.SetSize(iw, ih);
    // The bitmap is used again for the body's map, so the old silhouette is wiped first. The clear
    // pen and solid brush set for the shadow are still relied on here.
    FillBitmap(&a, clBlack);
    a.Canvas()->Brush()->SetColor(OpacityToGray(c.Opacity));
    a.Canvas()->RoundRect(0, 0, iw - 1, ih - 1, 10, 10);
    colour.SetSize(iw, ih);
    FillBitmap(&colour, clYellow);
    // The body moves right or down only when the shadow needs room on its left or above it. Blur 3
    // with offset (-4, 2) gives bx = 7 and by = 1.
    const int bx = std::max(0, b - c.OffsetX), by = std::max(0, b - c.OffsetY);
    BlendMaps(&colour, 0, 0, Word(iw), Word(ih), &a, 0, 0, canvas, bx, by);
    // The border comes last and with a clear brush, so it outlines the body without filling over
    // the blended colours. Its corners are those of the body's map, moved by (bx, by).
    if (c.Border != clNone) {
      canvas->Pen()->SetColor(c.Border);
      canvas->Pen()->SetStyle(psSolid);
      canvas->Pen()->SetWidth(1);
      canvas->Brush()->SetStyle(bsClear);
      canvas->RoundRect(bx, by, bx + iw - 1, by + ih - 1, 10, 10);
    }
    EXPECT_EQ(Pixels(*painted), Pixels(*expected));
    EXPECT_EQ(frame.CaptionLeft, bx + frame.Margin);
    EXPECT_EQ(frame.CaptionTop, by + frame.Margin);
  }
}

TEST_F(HintTest, FrameBorderIsOnePixelInAnyColourButNone) {
  // clBlack is the colour value 0, so it checks that a border of zero is still drawn and only
  // clNone leaves it out.
  for (TColor border : {clBlack, clRed, clNone}) {
    TLythHintFrame frame;
    frame.TextWidth = 40;
    frame.TextHeight = 10;
    frame.Opacity = 0;
    frame.Shadow()->SetOpacity(0);
    frame.BorderColor = border;
    TBitmap b;
    b.SetSize(frame.GetOuterWidth(), frame.GetOuterHeight());
    FillBitmap(&b, clWhite);
    frame.Paint(b.Canvas());
    // The default blur 3 and OffsetY 4 put the body's top at max(0, 3 - 4) = 0, so row 0 is the
    // border and row 1 lies just inside it. The middle column, 56 / 2 = 28, stays clear of the
    // rounded corners.
    const TRgb top = At(b, frame.GetInnerWidth() / 2, 0);
    const TRgb inside = At(b, frame.GetInnerWidth() / 2, 1);
    // Opacity 0 everywhere: only the slight darkening of blending through 0 (twice) remains.
    EXPECT_EQ(inside, (TRgb{253, 253, 253}));
    if (border == clNone) {
      EXPECT_EQ(top, inside);
      EXPECT_EQ(b.Canvas()->Pen()->Style(), psClear);
    } else {
      const TColor rgb = ColorToRGB(border);
      // The border is drawn and not blended, so its colour comes out exact, without the loss seen
      // on the pixel inside.
      EXPECT_EQ(top, (TRgb{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)}));
      EXPECT_EQ(b.Canvas()->Pen()->Style(), psSolid);
    }
    EXPECT_EQ(b.Canvas()->Brush()->Style(), bsClear);
  }
}

// ---------------------------------------------------------------------------------------------
// The window's placement

TEST_F(HintTest, FitToScreenStandsAboveTheCursorOrBelowItWhenThereIsNoRoom) {
  struct TCase {
    TPoint Cursor;
    TRect Expected;  // inclusive
  };
  // Above the cursor means Bottom = Y - 1: 400 - 46 = 354 to 399. At Y = 46 the balloon just fits
  // at row 0; at Y = 30 it doesn't and goes to 30 + 32 = 62. Past the right edge it is pushed back
  // to 1024 - 126 = 898. Negative coordinates count as 0, so (-5, -5) gives left 0 and top 32. A Y
  // of 2000 is used as it is.
  const TCase cases[] = {
      {{500, 400}, {500, 354, 625, 399}}, {{500, 30}, {500, 62, 625, 107}},
      {{500, 46}, {500, 0, 625, 45}},     {{1000, 400}, {898, 354, 1023, 399}},
      {{-5, -5}, {0, 32, 125, 77}},       {{2000, 2000}, {898, 1954, 1023, 1999}},
  };
  TLythHintWindow window(nullptr);
  // The expected left edges 898 and -76 are worked out from this width, so another screen size
  // stops the test here instead of failing case by case.
  ASSERT_EQ(Screen->Width(), 1024);
  for (const TCase& c : cases) {
    window.SetHintPlace(c.Cursor.X, c.Cursor.Y, 126, 46);
    window.FitToScreen();
    EXPECT_EQ(window.HintRect(), c.Expected) << c.Cursor.X << "," << c.Cursor.Y;
  }
  // A balloon wider than the screen starts left of it.
  window.SetHintPlace(10, 400, 1100, 46);
  // Holding the right edge on the screen wins over holding the left one: 1024 - 1100 = -76.
  window.FitToScreen();
  EXPECT_EQ(window.HintRect().Left, -76);
}

// ---------------------------------------------------------------------------------------------
// Installation

TEST_F(HintTest, ReadFromAFormItInstallsTheWindowClassWhenLoaded) {
  Application->Initialize();
  THintWindow* plain = Application->HintWindow();
  ASSERT_NE(plain, nullptr);
  TForm form(nullptr);
  form.SetLoading(true);  // as the form reader has it while it creates the components
  auto* hint = new TLythHint(&form);
  EXPECT_EQ(HintWindowClass, &CreateHintWindowOf<THintWindow>);  // not before the form is read
  EXPECT_EQ(Application->HintWindow(), plain);
  Application->SetHintColor(clAqua);
  hint->Loaded();
  EXPECT_EQ(HintWindowClass, &CreateHintWindowOf<TLythHintWindow>);
  EXPECT_TRUE(Application->ShowHint());
  auto* window = dynamic_cast<TLythHintWindow*>(Application->HintWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Owner(), Application.operator->());
  EXPECT_EQ(window->Color(), clAqua);
  EXPECT_EQ(GetWindowLongA(window->Handle(), GWL_STYLE) & (WS_POPUP | WS_BORDER), LONG(WS_POPUP));

  // With hints off the two switches leave them off; the class waits for the next switch on.
  HintWindowClass = &CreateHintWindowOf<THintWindow>;
  Application->SetShowHint(false);
  hint->Loaded();
  EXPECT_FALSE(Application->ShowHint());
  EXPECT_EQ(Application->HintWindow(), nullptr);
  Application->SetShowHint(true);
  EXPECT_NE(dynamic_cast<TLythHintWindow*>(Application->HintWindow()), nullptr);
}

TEST_F(HintTest, InDesignModeItInstallsNothing) {
  Application->Initialize();
  THintWindow* plain = Application->HintWindow();
  TForm form(nullptr);
  form.SetLoading(true);
  auto* read = new TLythHint(&form);
  form.SetDesigning(true);
  read->Loaded();
  form.SetLoading(false);
  new TLythHint(&form);  // made in code on a form in design mode
  EXPECT_EQ(HintWindowClass, &CreateHintWindowOf<THintWindow>);
  EXPECT_EQ(Application->HintWindow(), plain);
  EXPECT_TRUE(Application->ShowHint());
  EXPECT_TRUE(read->ComponentState().Contains(csDesigning));
}

// A hint component made in code works as soon as it exists; once the main form's last one is
// gone, the hint window class it replaced comes back with a window of it.
TEST_F(HintTest, MadeInCodeItInstallsAtOnceAndItsEndPutsBackTheClassItReplaced) {
  struct TOwnHintWindow : THintWindow {
    using THintWindow::THintWindow;
  };
  const struct {
    const char* Name;
    THintWindowClass Before;
    THintWindowClass After;
  } cases[] = {
      {"the platform's class", &CreateHintWindowOf<THintWindow>, &CreateHintWindowOf<THintWindow>},
      {"a class of the program", &CreateHintWindowOf<TOwnHintWindow>,
       &CreateHintWindowOf<TOwnHintWindow>},
      {"a balloon class", &CreateHintWindowOf<TLythHintWindow>, &CreateHintWindowOf<THintWindow>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Application->Reset();
    HintWindowClass = c.Before;
    Application->Initialize();
    Application->SetHintColor(clAqua);
    TForm* form = nullptr;
    Application->CreateForm(form);
    auto* first = new TLythHint(form);
    EXPECT_EQ(HintWindowClass, &CreateHintWindowOf<TLythHintWindow>);
    ASSERT_NE(dynamic_cast<TLythHintWindow*>(Application->HintWindow()), nullptr);
    EXPECT_EQ(Application->HintWindow()->Color(), clAqua);
    auto* second = new TLythHint(form);  // installs again: a new balloon window
    auto* balloon = dynamic_cast<TLythHintWindow*>(Application->HintWindow());
    ASSERT_NE(balloon, nullptr);

    delete first;  // the second one still needs the balloon
    EXPECT_EQ(Application->HintWindow(), balloon);
    EXPECT_EQ(HintWindowClass, &CreateHintWindowOf<TLythHintWindow>);
    delete second;
    EXPECT_EQ(HintWindowClass, c.After);
    THintWindow* window = Application->HintWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(dynamic_cast<TLythHintWindow*>(window), nullptr);
    EXPECT_EQ(window->Color(), clAqua);
    if (c.After == &CreateHintWindowOf<TOwnHintWindow>) {
      EXPECT_NE(dynamic_cast<TOwnHintWindow*>(window), nullptr);
    }
    EXPECT_EQ(GetWindowLongA(window->Handle(), GWL_STYLE) & WS_BORDER, LONG(WS_BORDER));
  }
  // With hints off its end makes no window; the class is back for the next switch on.
  Application->Reset();
  HintWindowClass = &CreateHintWindowOf<THintWindow>;
  Application->Initialize();
  TForm* form = nullptr;
  Application->CreateForm(form);
  auto* hint = new TLythHint(form);
  Application->SetShowHint(false);
  delete hint;
  EXPECT_EQ(Application->HintWindow(), nullptr);
  EXPECT_EQ(HintWindowClass, &CreateHintWindowOf<THintWindow>);
  // A class the program set since is left as it is.
  Application->SetShowHint(true);
  hint = new TLythHint(form);
  HintWindowClass = &CreateHintWindowOf<TOwnHintWindow>;
  delete hint;
  EXPECT_EQ(HintWindowClass, &CreateHintWindowOf<TOwnHintWindow>);
}

// The demo's balloon from a hint component made in code: the same pixels as from its form text.
TEST_F(HintTest, MadeInCodeItShowsTheBalloonItsFormTextShows) {
  std::vector<Byte> shown[2];
  for (int made = 0; made < 2; ++made) {
    SCOPED_TRACE(made ? "made in code" : "read from form text");
    Application->Reset();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
    RegisterTestForm();
    RegisterLythHint();
    Application->Initialize();
    TPatternForm* form = nullptr;
    Application->CreateForm(form);
    if (made) {
      auto* hint = new TLythHint(form);
      TLythHintCaption* c = hint->Caption();
      c->Font()->SetCharset(ANSI_CHARSET);
      c->Font()->SetHeight(-16);
      c->Font()->SetName("Impact");
    } else {
      ReadForm(form, kHintForm, "hint form");
    }
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 240, 160);
    auto* spot = new TSpot(form);
    spot->SetBounds(10, 60, 50, 30);
    spot->SetParent(form);
    spot->SetHint("Here is the Lyth Pack");
    spot->SetShowHint(true);
    form->Show();
    Application->RunUntilIdle();
    headless->MoveMouse(140, 170);
    Advance(500);
    ASSERT_TRUE(Application->HintShowing());
    ASSERT_NE(dynamic_cast<TLythHintWindow*>(Application->HintWindow()), nullptr);
    int w = 0, h = 0;
    shown[made] = headless->CaptureScreen(w, h);
  }
  EXPECT_TRUE(shown[0] == shown[1]);
}

TEST_F(HintTest, FindHintTakesTheFirstHintComponentOfTheMainForm) {
  EXPECT_EQ(TLythHintWindow::FindHint(), nullptr);  // no main form
  Application->Initialize();
  TForm* main = nullptr;
  Application->CreateForm(main);
  TForm* other = nullptr;
  Application->CreateForm(other);
  // Belongs to a form that is not the main one, so the search has to pass it by.
  new TLythHint(other);
  EXPECT_EQ(TLythHintWindow::FindHint(), nullptr);
  // Stands ahead of the hint components in the owner's list, so the search must go by type and not
  // take the first component it meets.
  new TComponent(main);
  auto* first = new TLythHint(main);
  new TLythHint(main);
  EXPECT_EQ(TLythHintWindow::FindHint(), first);
}

// ---------------------------------------------------------------------------------------------
// Showing

TEST_F(HintTest, AHoveredControlShowsATranslucentBalloonOverTheCapturedScreen) {
  TPatternForm* form = MakeMainForm();
  auto* window = dynamic_cast<TLythHintWindow*>(Application->HintWindow());
  ASSERT_NE(window, nullptr);
  TLythHint* hint = dynamic_cast<TLythHint*>(form->FindComponent("LythHint1"));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->Left(), 216);
  EXPECT_EQ(hint->Caption()->Font()->Name(), "Impact");
  const TPoint p = SpotPoint(form, 0);
  headless->MoveMouse(p.X, p.Y);
  Application->RunUntilIdle();
  int sw = 0, sh = 0;
  // Taken after the mouse has arrived and the queue is empty, so the balloon is the only thing
  // that can make later captures differ.
  const std::vector<Byte> before = headless->CaptureScreen(sw, sh);
  // Moves the backend's clock instead of waiting; half a second of hovering is enough for the hint
  // to appear.
  Advance(500);
  ASSERT_TRUE(Application->HintShowing());

  TLythHintCaption* caption = hint->Caption();
  TLythHintFrame* frame = hint->Frame();
  EXPECT_EQ(window->HintComponent(), hint);
  EXPECT_EQ(caption->Text(), "Here is the Lyth Pack");
  EXPECT_EQ(frame->TextWidth, caption->GetTextWidth());
  EXPECT_EQ(frame->TextHeight, caption->GetTextHeight());
  // 26 is two margins of 8, two blurs of 3 and the offset of 4, the default frame's size around
  // its text in both directions.
  const int w = caption->GetTextWidth() + 26, h = caption->GetTextHeight() + 26;
  EXPECT_EQ(window->HintWidth(), w);
  EXPECT_EQ(window->HintHeight(), h);
  // Above the cursor, its left edge at the cursor.
  const TRect r = window->HintRect();
  EXPECT_EQ(r, (TRect{p.X, p.Y - h, p.X + w - 1, p.Y - 1}));
  // HintRect counts its last column and row in, while BoundsRect ends one past them.
  EXPECT_EQ(window->BoundsRect(), (TRect{r.Left, r.Top, r.Right + 1, r.Bottom + 1}));
  EXPECT_TRUE(window->Showing());
  EXPECT_TRUE(headless->IsTopmost(window->NativeWindow()));
  EXPECT_EQ(window->ClientWidth(), w);  // no border: the client area is the whole balloon

  // The capture is the screen as it was beneath the balloon.
  std::vector<Byte> beneath;
  // Cuts the balloon's area out of the earlier capture, with the same arithmetic as ScreenArea; a
  // fresh capture would already contain the balloon.
  for (int y = r.Top; y <= r.Bottom; ++y)
    beneath.insert(beneath.end(), before.begin() + (y * sw + r.Left) * 3,
                   before.begin() + (y * sw + r.Right + 1) * 3);
  TBitmap* background = window->Background();
  ASSERT_EQ(background->Width(), w);
  ASSERT_EQ(background->Height(), h);
  EXPECT_EQ(Pixels(background->Pixels(), {0, 0, w, h}), beneath);

  // On the screen: the capture, then the frame, then the caption at (8, 8).
  TBitmap expected;
  // Starts from a copy, so the window's own background stays unpainted for the repaints further
  // down.
  expected.Assign(background);
  frame->Paint(expected.Canvas());
  EXPECT_EQ(frame->CaptionLeft, 8);
  EXPECT_EQ(frame->CaptionTop, 8);
  caption->Draw(expected.Canvas(), 8, 8);
  const std::vector<Byte> shown = ScreenArea(r);
  EXPECT_EQ(shown, Pixels(expected.Pixels(), {0, 0, w, h}));
  EXPECT_NE(shown, beneath);

  // Repeated paints give the same pixels: translucency never compounds.
  for (int i = 0; i < 3; ++i) {
    // Each repaint has to start again from the stored capture. Blending over what is already on
    // the screen would darken the balloon every time.
    window->Invalidate();
    Application->RunUntilIdle();
  }
  EXPECT_EQ(ScreenArea(r), shown);

  // Moving away removes it and the screen is as it was.
  headless->MoveMouse(5, 5);
  Application->RunUntilIdle();
  EXPECT_FALSE(Application->HintShowing());
  EXPECT_FALSE(window->Showing());
  int w2 = 0, h2 = 0;
  EXPECT_EQ(headless->CaptureScreen(w2, h2), before);
}

TEST_F(HintTest, ActivateHintIgnoresTheProposedRectAndCapturesOnlyAfterHiding) {
  TPatternForm* form = MakeMainForm();
  auto* window = dynamic_cast<TLythHintWindow*>(Application->HintWindow());
  ASSERT_NE(window, nullptr);
  const TPoint p = SpotPoint(form, 0);
  headless->MoveMouse(p.X, p.Y);
  Application->RunUntilIdle();
  int sw = 0, sh = 0;
  const std::vector<Byte> before = headless->CaptureScreen(sw, sh);

  // Called directly, with no clock advance, so the hover delay plays no part. The proposed
  // rectangle is far from the cursor, which makes it plain which of the two sets the place.
  window->ActivateHint({0, 0, 5, 5}, "First");
  Application->RunUntilIdle();
  const TRect first = window->HintRect();
  EXPECT_EQ(first.Left, p.X);
  EXPECT_EQ(first.Bottom, p.Y - 1);

  // A second, longer hint while the first is shown, from a point that overlaps it.
  headless->MoveMouse(p.X + 3, p.Y + 2);
  Application->RunUntilIdle();
  window->ActivateHint({900, 700, 1000, 760}, "A longer second hint");
  const TRect second = window->HintRect();
  EXPECT_EQ(second.Left, p.X + 3);
  EXPECT_EQ(second.Bottom, p.Y + 1);
  // The first rectangle is inclusive, hence the + 1 to get its width.
  EXPECT_GT(window->HintWidth(), first.Right - first.Left + 1);
  std::vector<Byte> beneath;
  for (int y = second.Top; y <= second.Bottom; ++y)
    beneath.insert(beneath.end(), before.begin() + (y * sw + second.Left) * 3,
                   before.begin() + (y * sw + second.Right + 1) * 3);
  // The capture holds no trace of the first balloon.
  EXPECT_EQ(
      Pixels(window->Background()->Pixels(), {0, 0, window->HintWidth(), window->HintHeight()}),
      beneath);
  EXPECT_EQ(window->Width(), window->HintWidth());
  EXPECT_EQ(window->Caption(), "A longer second hint");
}

TEST_F(HintTest, DestroyingTheHintComponentWhileShownLeavesNoBalloonAndThePlainHints) {
  TPatternForm* form = MakeMainForm();
  ASSERT_NE(dynamic_cast<TLythHintWindow*>(Application->HintWindow()), nullptr);
  int sw = 0, sh = 0;
  const TPoint p = SpotPoint(form, 0);
  headless->MoveMouse(p.X, p.Y);
  Application->RunUntilIdle();
  const std::vector<Byte> before = headless->CaptureScreen(sw, sh);
  Advance(500);
  ASSERT_TRUE(Application->HintShowing());

  delete form->FindComponent("LythHint1");
  EXPECT_FALSE(Application->HintShowing());
  EXPECT_EQ(HintWindowClass, &CreateHintWindowOf<THintWindow>);
  THintWindow* window = Application->HintWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(dynamic_cast<TLythHintWindow*>(window), nullptr);
  Application->RunUntilIdle();
  EXPECT_EQ(headless->CaptureScreen(sw, sh), before);

  // The next hint shows in the platform's plain box, border and all.
  const TPoint q = SpotPoint(form, 1);
  headless->MoveMouse(q.X, q.Y);
  Advance(500);
  ASSERT_TRUE(Application->HintShowing());
  EXPECT_EQ(Application->HintWindow(), window);
  EXPECT_TRUE(window->Showing());
  EXPECT_EQ(window->Caption(), "A second hint");
  EXPECT_EQ(headless->ScreenPixel(window->Left(), window->Top()), ColorToRGB(clWindowFrame));
  EXPECT_EQ(headless->ScreenPixel(window->Left() + 1, window->Top() + 1),
            ColorToRGB(Application->HintColor()));
}

TEST_F(HintTest, AWindowOutlivingItsHintComponentNeverFollowsTheOldPointer) {
  TPatternForm* form = MakeMainForm();
  // A second balloon window besides the application's: the component's end reaches it too.
  auto* window = new TLythHintWindow(form);
  const TPoint p = SpotPoint(form, 0);
  headless->MoveMouse(p.X, p.Y);
  Application->RunUntilIdle();
  // An empty rectangle will do, since the place comes from the cursor.
  window->ActivateHint({}, "Second window");
  Application->RunUntilIdle();
  // The link has to exist first, or finding it null after the delete would prove nothing.
  ASSERT_NE(window->HintComponent(), nullptr);
  ASSERT_TRUE(window->Showing());
  delete form->FindComponent("LythHint1");
  EXPECT_EQ(window->HintComponent(), nullptr);
  EXPECT_FALSE(window->Showing());
  // Shown again, it paints the plain way: no component any more.
  window->Show();
  window->Invalidate();
  Application->RunUntilIdle();
  // This window was not made by the application, so its own Color is compared and not the
  // application's HintColor.
  EXPECT_EQ(headless->ScreenPixel(window->Left() + 1, window->Top() + 1),
            ColorToRGB(window->Color()));
}

}  // namespace
}  // namespace lyth
