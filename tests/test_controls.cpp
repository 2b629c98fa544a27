// The control framework on the headless backend: layout, painting, input, hints and the loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/CustomPanel.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/HintWindow.h"
#include "lyth/platform/framework/WinControl.h"
#include "lyth/platform/framework/Windows.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/Headless.h"
#include "tests/support/TestControls.h"

namespace lyth {
namespace {

TColor PixelAt(const TPixelView& v, int x, int y) {
  const std::uint8_t* p = v.At(x, y);
  return RGB(p[2], p[1], p[0]);
}

// Fills itself with its colour; counts its paints and logs them by name.
class TSolid : public TGraphicControl {
 public:
  TSolid(TComponent* AOwner, TColor C, std::vector<std::string>* Log = nullptr)
      : TGraphicControl(AOwner), color(C), log(Log) {}
  void Paint() override {
    ++paints;
    if (log) log->push_back(Name());
    Canvas()->Brush()->SetColor(color);
    // Deliberately larger than the control: the canvas clips.
    Canvas()->FillRect({-20, -20, Width() + 20, Height() + 20});
  }
  TColor color;
  std::vector<std::string>* log;
  int paints = 0;
};

using lyth::testing::TTranslucent;

// Records the mouse calls it gets.
class TProbe : public TSolid {
 public:
  using TSolid::TSolid;
  void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
    events.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
    TSolid::MouseDown(B, S, X, Y);
  }
  void MouseUp(TMouseButton B, TShiftState S, int X, int Y) override {
    events.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
    TSolid::MouseUp(B, S, X, Y);
  }
  void Click() override {
    events.push_back("click");
    TSolid::Click();
  }
  void DblClick() override {
    events.push_back("dblclick");
    TSolid::DblClick();
  }
  std::vector<std::string> events;
};

std::vector<std::uint8_t> Copy(const TPixelView& v) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < v.Height; ++y) out.insert(out.end(), v.Row(y), v.Row(y) + v.Width * 3);
  return out;
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Reset();
    auto backend = std::make_unique<THeadlessBackend>();
    headless = backend.get();
    SetBackend(std::move(backend));
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
  }
  void TearDown() override {
    Application->Reset();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
    SetBackend(nullptr);
  }

  // A shown borderless form at (100, 100), client 200 x 150, filled with Background.
  TForm* MakeForm(TColor Background = clWhite) {
    auto* form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 200, 150);
    form->SetColor(Background);
    form->Show();
    return form;
  }
  struct TBox {
    int X, Y, W, H;
  };
  // A control owned by and put into Parent, at X, Y with size W x H.
  template <typename T, typename... A>
  T* Add(TWinControl* Parent, TBox Box, A... Args) {
    T* c = new T(Parent, Args...);
    c->SetBounds(Box.X, Box.Y, Box.W, Box.H);
    c->SetParent(Parent);
    return c;
  }
  TPixelView Presented(TWinControl* w) { return headless->PresentedPixels(w->NativeWindow()); }
  std::vector<std::uint8_t> ScreenCopy() {
    int w = 0, h = 0;
    return headless->CaptureScreen(w, h);
  }

  THeadlessBackend* headless = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Sizes

// Form text asking for sizes past the platform's limits, or whose sums overflow, is refused where
// the value stands; nothing is allocated for it and nothing of the form is left.
TEST_F(ControlsTest, SizesPastTheLimitsInFormTextAreErrorsAtTheirPlace) {
  const struct {
    const char* what;
    const char* lines;  // inside "object F: TForm" (line 1), from line 2 on
    int line, column;
    const char* message;
  } cases[] = {
      {"a side past the limit", " ClientWidth = 46340\n ClientHeight = 46340\n", 2, 16,
       "control size too large (46348 x "},
      {"sides within, surface past it", " ClientWidth = 16000\n ClientHeight = 16000\n", 3, 17,
       "control size too large (16008 x 16030)"},
      {"overflowing the frame", " ClientWidth = 2147483647\n", 2, 16, "control size too large"},
      {"100000 x 100000", " BorderStyle = bsNone\n ClientWidth = 100000\n", 3, 16,
       "control size too large (100000 x "},
      {"a panel's width", " object P: TCustomPanel\n  Width = 2147483647\n end\n", 3, 11,
       "control size too large (2147483647 x 41)"},
      {"a position past the limit",
       " object P: TCustomPanel\n  Left = 2147483000\n  Width = 2147483647\n end\n", 3, 10,
       "control position out of range (2147483000, 0)"},
      {"a negative position past the limit", " Top = -2147483648\n", 2, 8,
       "control position out of range (0, -2147483648)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TForm form(nullptr);
    const TRect before = form.BoundsRect();
    try {
      ReadForm(&form, std::string("object F: TForm\n") + c.lines + "end\n", "big.lfm");
      ADD_FAILURE() << "no error";
    } catch (const EFormError& e) {
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_EQ(e.Column(), c.column) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(form.ComponentCount(), 0);
    if (c.line == 2) {
      EXPECT_EQ(form.BoundsRect(), before);
    }
  }
}

TEST_F(ControlsTest, SizesAreCheckedWhereTheyAreSetAndAFailedSetChangesNothing) {
  TForm* form = MakeForm();
  auto* panel = Add<TCustomPanel>(form, {10, 10, 50, 40});
  const int side = kMaxControlSide;
  const int far = kMaxControlPosition;
  const struct {
    int left, top, width, height;
    bool fits;
  } cases[] = {
      {0, 0, side, 1, true},      {-far, far, 1, side, true}, {0, 0, side + 1, 1, false},
      {0, 0, 1, side + 1, false}, {far + 1, 0, 1, 1, false},  {0, -far - 1, 1, 1, false},
      {0, 0, 9500, 9500, false},  // each side fits, the 24-bit picture does not
      {0, 0, -75, 41, true},      // negative sizes are 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top) + ", " +
                 std::to_string(c.width) + " x " + std::to_string(c.height));
    panel->SetBounds(10, 10, 50, 40);
    if (c.fits) {
      panel->SetBounds(c.left, c.top, c.width, c.height);
      EXPECT_EQ(panel->Width(), std::max(0, c.width));
      continue;
    }
    EXPECT_THROW(panel->SetBounds(c.left, c.top, c.width, c.height), EPlatformError);
    EXPECT_EQ(panel->BoundsRect(), Rect(10, 10, 60, 50));
  }
  // The client size setters add the frame without overflowing.
  form->SetBorderStyle(bsSizeable);
  EXPECT_THROW(form->SetClientWidth(2147483647), EPlatformError);
  EXPECT_THROW(form->SetClientHeight(2147483647), EPlatformError);
  form->SetClientWidth(-2147483647 - 1);
  EXPECT_EQ(form->Width(), 0);
}

// A window that loses its width keeps a height and no pixels; growing again gives a clean surface.
// A panel's client area lies inside its border and each bevel it draws (outer and inner, each
// BevelWidth wide): an aligned child fills what is left.
TEST_F(ControlsTest, APanelsClientAreaLiesInsideItsBorderAndBevels) {
  const struct {
    TBevelCut outer, inner;
    int bevelWidth, borderWidth;
    TRect child;
  } cases[] = {
      {bvRaised, bvNone, 1, 0, {1, 1, 99, 79}},    {bvRaised, bvLowered, 1, 0, {2, 2, 98, 78}},
      {bvLowered, bvRaised, 3, 0, {6, 6, 94, 74}}, {bvNone, bvNone, 2, 4, {4, 4, 96, 76}},
      {bvRaised, bvSpace, 2, 2, {6, 6, 94, 74}},   {bvNone, bvNone, 1, 0, {0, 0, 100, 80}},
      {bvNone, bvLowered, 5, 1, {6, 6, 94, 74}},
  };
  TForm* form = MakeForm();
  for (const auto& c : cases) {
    auto* panel = Add<TCustomPanel>(form, {10, 10, 100, 80});
    panel->SetBevelOuter(c.outer);
    panel->SetBevelInner(c.inner);
    panel->SetBevelWidth(c.bevelWidth);
    panel->SetBorderWidth(c.borderWidth);
    auto* child = Add<TCustomPanel>(panel, {0, 0, 10, 10});
    child->SetAlign(alClient);
    EXPECT_EQ(child->BoundsRect(), c.child)
        << c.outer << "/" << c.inner << ", bevel " << c.bevelWidth << ", border " << c.borderWidth;
    delete panel;
  }
}

TEST_F(ControlsTest, AWindowWhoseWidthDropsToZeroKeepsNoPixels) {
  TForm* form = MakeForm();
  auto* panel = Add<TCustomPanel>(form, {0, 0, 50, 41});
  Application->RunUntilIdle();
  panel->SetWidth(-75);
  EXPECT_EQ(panel->Width(), 0);
  EXPECT_EQ(panel->Surface().Bits, nullptr);
  Application->RunUntilIdle();
  panel->SetAlign(alClient);
  EXPECT_EQ(panel->BoundsRect(), Rect(0, 0, 200, 150));
  Application->RunUntilIdle();
  EXPECT_EQ(PixelAt(Presented(form), 100, 75), ColorToRGB(clBtnFace));

  // A window's own buffer in the backend keeps no rows either, and comes back whole.
  form->SetWidth(0);
  Application->RunUntilIdle();
  EXPECT_EQ(form->NativeWindow()->Bounds().Width(), 0);
  form->SetWidth(200);
  Application->RunUntilIdle();
  EXPECT_EQ(PixelAt(Presented(form), 100, 75), ColorToRGB(clBtnFace));

  // The same through form text.
  TForm loaded(nullptr);
  ReadForm(&loaded,
           "object F: TForm\n BorderStyle = bsNone\n ClientWidth = 80\n ClientHeight = 60\n"
           " object P: TCustomPanel\n  Width = -75\n  Align = alClient\n end\nend\n",
           "zero.lfm");
  ASSERT_EQ(loaded.ControlCount(), 1);
  EXPECT_EQ(loaded.Controls(0)->BoundsRect(), Rect(0, 0, 80, 60));
}

// The deepest form text the reader takes: panels in panels, 255 deep inside the form. Loading,
// aligning, painting and freeing it stay well inside the stack.
TEST_F(ControlsTest, PanelsNestedAsDeepAsFormTextAllowsLoadPaintAndFree) {
  std::string text =
      "object F: TForm\n BorderStyle = bsNone\n ClientWidth = 600\n"
      " ClientHeight = 600\n";
  for (int i = 1; i < kMaxFormDepth; ++i)
    text += "object P" + std::to_string(i) + ": TCustomPanel\n Align = alClient\n";
  for (int i = 1; i < kMaxFormDepth; ++i) text += "end\n";
  text += "end\n";
  auto form = std::make_unique<TForm>(nullptr);
  ReadForm(form.get(), text, "deep.lfm");
  EXPECT_EQ(form->ComponentCount(), kMaxFormDepth - 1);
  form->Show();
  Application->RunUntilIdle();
  // Each panel insets its children by its one-pixel bevel.
  const auto* innermost = dynamic_cast<TControl*>(form->Components(kMaxFormDepth - 2));
  ASSERT_NE(innermost, nullptr);
  EXPECT_EQ(innermost->ClientOrigin(), Point(254, 254));
  EXPECT_EQ(innermost->Width(), 600 - 2 * 254);
  form.reset();
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST_F(ControlsTest, AlignedChildrenFillThePanelsInsetClientArea) {
  TForm* form = MakeForm();
  form->SetClientWidth(375);
  form->SetClientHeight(344);
  auto* panel = new TCustomPanel(form);
  panel->SetParent(form);
  panel->SetAlign(alClient);
  EXPECT_EQ(panel->BoundsRect(), Rect(0, 0, 375, 344));

  auto* bar = new TSolid(form, clBlue);
  bar->SetAlign(alTop);  // before it has a parent, as a title bar's constructor does
  bar->SetHeight(35);
  bar->SetParent(panel);
  EXPECT_EQ(bar->BoundsRect(), Rect(1, 1, 374, 36));

  // The form resource then stores the bar's bounds; it stays aligned.
  bar->SetBounds(1, 1, 373, 32);
  EXPECT_EQ(bar->BoundsRect(), Rect(1, 1, 374, 33));

  auto* second = Add<TSolid>(panel, {50, 200, 60, 20}, clRed);
  second->SetAlign(alTop);
  auto* rest = Add<TSolid>(panel, {0, 0, 10, 10}, clRed);
  rest->SetAlign(alClient);
  auto* loose = Add<TSolid>(panel, {50, 60, 10, 10}, clRed);
  EXPECT_EQ(second->BoundsRect(), Rect(1, 33, 374, 53));
  EXPECT_EQ(rest->BoundsRect(), Rect(1, 53, 374, 343));
  EXPECT_EQ(loose->BoundsRect(), Rect(50, 60, 60, 70));

  // Resizing the panel lays the children out again; hiding one gives its room to the others.
  panel->SetAlign(alNone);
  panel->SetWidth(200);
  EXPECT_EQ(bar->Width(), 198);
  second->Hide();
  EXPECT_EQ(rest->BoundsRect(), Rect(1, 33, 199, 343));
}

TEST_F(ControlsTest, FormBorderStyleGivesTheFrameAndTheStyleWordChangesIt) {
  auto* form = new TForm(Application);
  form->SetBounds(10, 20, 300, 200);
  form->Show();
  HWND h = form->Handle();
  EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_CAPTION, LONG(WS_CAPTION));
  EXPECT_TRUE(headless->IsDecorated(form->NativeWindow()));
  EXPECT_EQ(form->ClientWidth(), 300 - 2 * FrameBorderWidth);
  EXPECT_EQ(form->ClientHeight(), 200 - 2 * FrameBorderWidth - FrameCaptionHeight);
  EXPECT_EQ(form->NativeWindow()->Bounds(),
            Rect(14, 20 + FrameBorderWidth + FrameCaptionHeight, 306, 216));

  // What a title bar's HideCaption does: clear the caption bits, then Height := ClientHeight.
  SetWindowLongA(h, GWL_STYLE, GetWindowLongA(h, GWL_STYLE) & ~LONG(WS_CAPTION));
  EXPECT_FALSE(headless->IsDecorated(form->NativeWindow()));
  EXPECT_EQ(form->ClientHeight(), 200);
  form->SetHeight(form->ClientHeight());
  EXPECT_EQ(form->Height(), 200);
  EXPECT_EQ(form->NativeWindow()->Bounds(), Rect(10, 20, 310, 220));
  EXPECT_EQ(form->Surface().Width, 300);

  // A borderless form keeps its client size when the style changes back and forth.
  form->SetBorderStyle(bsNone);
  form->SetClientWidth(375);
  form->SetClientHeight(344);
  EXPECT_EQ(form->Width(), 375);
  EXPECT_EQ(GetWindowLongA(form->Handle(), GWL_STYLE) & WS_CAPTION, 0);
  form->SetBorderStyle(bsDialog);
  EXPECT_EQ(form->ClientWidth(), 375);
  EXPECT_TRUE(headless->IsDecorated(form->NativeWindow()));
}

// ---------------------------------------------------------------------------------------------
// Painting

TEST_F(ControlsTest, GraphicChildrenPaintInCreationOrderClippedToThemselves) {
  std::vector<std::string> log;
  TForm* form = MakeForm(clWhite);
  auto* a = Add<TSolid>(form, {10, 10, 50, 50}, clBlue, &log);
  auto* b = Add<TSolid>(form, {30, 30, 50, 50}, clRed, &log);
  auto* far = Add<TSolid>(form, {150, 100, 20, 20}, clGreen, &log);
  a->SetName("A");
  b->SetName("B");
  far->SetName("Far");
  Application->RunUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "Far"}));
  TPixelView v = Presented(form);
  EXPECT_EQ(PixelAt(v, 9, 9), clWhite);  // outside A: A's oversized fill was clipped
  EXPECT_EQ(PixelAt(v, 20, 20), clBlue);
  EXPECT_EQ(PixelAt(v, 40, 40), clRed);  // the later control lies on top
  EXPECT_EQ(PixelAt(v, 79, 79), clRed);
  EXPECT_EQ(PixelAt(v, 80, 80), clWhite);
  EXPECT_EQ(headless->ScreenPixel(100 + 40, 100 + 40), clRed);

  // Invalidating A repaints the form and every control meeting A's area, each clipped to it.
  log.clear();
  b->color = clYellow;  // changed without invalidating B
  a->Invalidate();
  Application->RunUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
  v = Presented(form);
  EXPECT_EQ(PixelAt(v, 59, 59), clYellow);  // B's part inside A's area was repainted
  EXPECT_EQ(PixelAt(v, 60, 60), clRed);     // the rest of B was not touched
  EXPECT_EQ(headless->LastPresented(form->NativeWindow()), Rect(10, 10, 60, 60));

  // Invisible controls do not paint; hiding one repaints what was beneath it.
  log.clear();
  b->Hide();
  Application->RunUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
  EXPECT_EQ(PixelAt(Presented(form), 70, 70), clWhite);
}

TEST_F(ControlsTest, RepaintingAnUnchangedWindowGivesIdenticalPixels) {
  TForm* form = MakeForm(RGB(200, 100, 50));
  auto* panel = new TCustomPanel(form);
  panel->SetBounds(10, 10, 120, 100);
  panel->SetColor(RGB(0, 100, 200));
  panel->SetParent(form);
  auto* solid = Add<TSolid>(panel, {10, 10, 40, 40}, clWhite);
  auto* glass = Add<TTranslucent>(panel, {30, 30, 60, 40}, RGB(0, 0, 0));
  auto* glass2 = Add<TTranslucent>(panel, {60, 40, 40, 40}, RGB(255, 255, 255));
  solid->SetName("Solid");
  glass->SetName("Glass");
  glass2->SetName("Glass2");
  panel->SetName("Panel");
  form->SetName("Form");
  Application->RunUntilIdle();

  // Each translucent control sees what the panel and the earlier controls painted beneath it.
  TPixelView v = Presented(form);
  EXPECT_EQ(PixelAt(v, 10 + 35, 10 + 35), RGB(127, 127, 127));  // over the white control
  EXPECT_EQ(PixelAt(v, 10 + 80, 10 + 35), RGB(0, 50, 100));     // over the panel
  EXPECT_EQ(PixelAt(v, 10 + 70, 10 + 50), RGB(127, 152, 177));  // over the first glass
  EXPECT_EQ(PixelAt(v, 10 + 2, 10 + 2), RGB(0, 100, 200));      // panel face
  EXPECT_EQ(PixelAt(v, 5, 5), RGB(200, 100, 50));               // form

  const std::vector<std::uint8_t> first = Copy(v);
  const std::vector<std::uint8_t> screen = ScreenCopy();
  // Repaint through every path: each control, the panel, the form, twice over.
  for (int round = 0; round < 2; ++round) {
    for (TControl* c : std::initializer_list<TControl*>{glass, glass2, solid, panel, form}) {
      c->Invalidate();
      Application->RunUntilIdle();
      EXPECT_EQ(Copy(Presented(form)), first) << "after repainting " << c->Name();
    }
  }
  EXPECT_EQ(ScreenCopy(), screen);
}

// A visible child window wholly inside its parent's client area draws straight into the parent's
// surface at its place; one reaching outside it, or hidden, has pixels of its own. Either way the
// window shows the same pixels, and repainting the parent alone paints the child again over it.
TEST_F(ControlsTest, AChildWindowInsideItsParentDrawsIntoTheParentsSurface) {
  TForm* form = MakeForm(RGB(200, 100, 50));
  auto* panel = Add<TCustomPanel>(form, {10, 10, 100, 80});
  panel->SetBevelOuter(bvNone);
  panel->SetColor(RGB(0, 100, 200));
  auto* inner = Add<TCustomPanel>(panel, {20, 20, 30, 30});
  inner->SetBevelOuter(bvNone);
  inner->SetColor(RGB(9, 8, 7));
  const struct {
    TBox Bounds;
    bool Visible;
    bool Shares;
  } cases[] = {
      {{10, 10, 100, 80}, true, true},   {{150, 100, 100, 80}, true, false},
      {{0, 0, 200, 150}, true, true},    {{-1, 0, 100, 80}, true, false},
      {{60, 40, 100, 80}, false, false}, {{60, 40, 100, 80}, true, true},
  };
  for (const auto& c : cases) {
    const TRect bounds{c.Bounds.X, c.Bounds.Y, c.Bounds.X + c.Bounds.W, c.Bounds.Y + c.Bounds.H};
    SCOPED_TRACE(::testing::Message()
                 << bounds.Left << "," << bounds.Top << (c.Visible ? "" : " hidden"));
    panel->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    panel->SetVisible(c.Visible);
    Application->RunUntilIdle();
    const TPixelView surface = form->Surface(), own = panel->Surface();
    EXPECT_EQ(own.Bits == surface.At(bounds.Left, bounds.Top) && own.Stride == surface.Stride,
              c.Shares);
    const TPixelView innerView = inner->Surface();
    EXPECT_EQ(innerView.Bits, own.At(20, 20));  // inside the panel, whatever the panel draws on
    for (int round = 0; round < 2; ++round) {
      const TPixelView v = Presented(form);
      for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
          const bool onPanel = c.Visible && bounds.Contains({x, y});
          const bool onInner = onPanel && x >= bounds.Left + 20 && x < bounds.Left + 50 &&
                               y >= bounds.Top + 20 && y < bounds.Top + 50;
          const TColor want = onInner   ? RGB(9, 8, 7)
                              : onPanel ? RGB(0, 100, 200)
                                        : RGB(200, 100, 50);
          ASSERT_EQ(PixelAt(v, x, y), want) << x << "," << y << " round " << round;
        }
      form->Invalidate();
      Application->RunUntilIdle();
    }
  }
}

TEST_F(ControlsTest, APaintThatInvalidatesQueuesOneMoreRepaintOnly) {
  // Like a title bar giving its bar the new width during its paint.
  struct TBar : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    void Paint() override {
      ++paints;
      if (barWidth != Width()) {
        barWidth = Width();
        Invalidate();
      }
    }
    int barWidth = 0;
    int paints = 0;
  };
  TForm* form = MakeForm();
  auto* bar = Add<TBar>(form, {0, 0, 100, 20});
  Application->RunUntilIdle();
  EXPECT_EQ(bar->paints, 2);
  bar->SetWidth(120);
  Application->RunUntilIdle();
  EXPECT_EQ(bar->paints, 4);

  // One that always invalidates is reported instead of hanging.
  struct TRestless : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    void Paint() override { Invalidate(); }
  };
  Add<TRestless>(form, {0, 30, 5, 5});
  EXPECT_THROW(Application->RunUntilIdle(), EPlatformError);
}

TEST_F(ControlsTest, GetDCOfAWindowReadsItsCurrentPixelsUnclipped) {
  TForm* form = MakeForm(clWhite);
  auto* a = Add<TSolid>(form, {0, 0, 10, 10}, clBlue);
  Application->RunUntilIdle();
  (void)a;
  HDC dc = GetDC(form->Handle());
  EXPECT_EQ(dc->ClipRect(), Rect(0, 0, 200, 150));
  TBitmap pick;
  pick.SetSize(20, 1);
  BitBlt(pick.Canvas()->Handle(), 0, 0, 20, 1, dc, 0, 5, SRCCOPY);
  ReleaseDC(form->Handle(), dc);
  EXPECT_EQ(pick.Canvas()->Pixel(9, 0), clBlue);
  EXPECT_EQ(pick.Canvas()->Pixel(10, 0), clWhite);
  // The screen context sees the window where it stands.
  HDC screen = GetDC(nullptr);
  BitBlt(pick.Canvas()->Handle(), 0, 0, 20, 1, screen, 100, 105, SRCCOPY);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(pick.Canvas()->Pixel(9, 0), clBlue);
  EXPECT_EQ(pick.Canvas()->Pixel(10, 0), clWhite);
}

// The pick-up of a part of a control is that part of the whole pick-up: the parent's pixels at
// the control's place plus the part's offset, to (0, 0) of the destination.
TEST_F(ControlsTest, PickingUpAPartOfAControlCopiesThatPartOfWhatLiesUnderIt) {
  // Every pixel of the form's surface under the control differs from every other.
  struct TGradient : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    void Paint() override {
      for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) Canvas()->SetPixel(x, y, RGB(x * 4, y * 4, 77));
    }
  };
  TForm* form = MakeForm();
  Add<TGradient>(form, {10, 20, 60, 50});
  auto* glass = Add<TTranslucent>(form, {20, 25, 40, 30}, clBlack);
  glass->SetVisible(false);  // only picks up here
  Application->RunUntilIdle();

  for (const TRect& area : std::initializer_list<TRect>{
           {0, 0, 40, 30},    // ClientRect: the whole control
           {5, 3, 17, 11},    // inside
           {30, 22, 40, 30},  // at the bottom-right corner
           {0, 29, 40, 30},   // the last row
           {39, 0, 40, 30},   // the last column
       }) {
    TBitmap pick;
    pick.SetPixelFormat(pf24bit);
    pick.SetSize(area.Width(), area.Height());
    glass->PickUpBackground(pick.Canvas()->Handle(), area);
    for (int y = 0; y < area.Height(); ++y)
      for (int x = 0; x < area.Width(); ++x) {
        const int fx = 20 + area.Left + x, fy = 25 + area.Top + y;  // on the form
        ASSERT_EQ(pick.Canvas()->Pixel(x, y), RGB((fx - 10) * 4, (fy - 20) * 4, 77))
            << "area " << area.Left << "," << area.Top << " pixel " << x << "," << y;
      }
  }

  // An empty area copies nothing.
  TBitmap untouched;
  untouched.SetPixelFormat(pf24bit);
  untouched.SetSize(4, 4);
  untouched.Canvas()->Brush()->SetColor(clRed);
  untouched.Canvas()->FillRect({0, 0, 4, 4});
  glass->PickUpBackground(untouched.Canvas()->Handle(), {5, 5, 5, 9});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(untouched.Canvas()->Pixel(x, y), clRed);
}

// ---------------------------------------------------------------------------------------------
// Input

TEST_F(ControlsTest, ClickNeedsPressAndReleaseOnTheSameControl) {
  TForm* form = MakeForm();
  auto* a = Add<TProbe>(form, {10, 10, 40, 40}, clBlue);
  auto* b = Add<TProbe>(form, {100, 10, 40, 40}, clRed);
  Application->RunUntilIdle();
  const TPoint o = form->ClientOrigin();
  struct TCase {
    const char* name;
    TPoint press, release;
    std::vector<std::string> a, b;
  } cases[] = {
      {"inside", {20, 20}, {25, 30}, {"down 10,10", "click", "up 15,20"}, {}},
      // The capture keeps the release with the pressed control, in its own pixels.
      {"released outside", {20, 20}, {200, 100}, {"down 10,10", "up 190,90"}, {}},
      {"released on another", {20, 20}, {110, 20}, {"down 10,10", "up 100,10"}, {}},
      {"pressed on the form", {5, 5}, {20, 20}, {}, {}},
  };
  for (const TCase& c : cases) {
    a->events.clear();
    b->events.clear();
    headless->MoveMouse(o.X + c.press.X, o.Y + c.press.Y);
    headless->Press();
    headless->MoveMouse(o.X + c.release.X, o.Y + c.release.Y);
    headless->Release();
    lyth::testing::AdvanceClock(*headless, 1000);  // no double clicks between the cases
    EXPECT_EQ(a->events, c.a) << c.name;
    EXPECT_EQ(b->events, c.b) << c.name;
    EXPECT_EQ(Application->CaptureControl(), nullptr) << c.name;
  }
}

TEST_F(ControlsTest, TheTopmostVisibleEnabledControlGetsTheMouse) {
  TForm* form = MakeForm();
  auto* panel = new TCustomPanel(form);
  panel->SetBounds(0, 0, 100, 100);
  panel->SetParent(form);
  auto* under = Add<TProbe>(form, {50, 50, 100, 60}, clBlue);  // partly below the panel
  auto* inPanel = Add<TProbe>(panel, {10, 10, 30, 30}, clRed);
  auto* top = Add<TProbe>(form, {60, 60, 20, 20}, clGreen);  // graphic: beneath the panel
  auto* over = Add<TProbe>(form, {120, 60, 20, 20}, clGreen);
  Application->RunUntilIdle();
  const TPoint o = form->ClientOrigin();
  auto hit = [&](int x, int y) {
    for (TProbe* p : {under, inPanel, top, over}) p->events.clear();
    headless->Click(o.X + x, o.Y + y);
    lyth::testing::AdvanceClock(*headless, 1000);
    for (TProbe* p : {under, inPanel, top, over})
      if (!p->events.empty()) return p;
    return static_cast<TProbe*>(nullptr);
  };
  EXPECT_EQ(hit(20, 20), inPanel);
  EXPECT_EQ(hit(70, 70), nullptr);  // the panel, a window, lies above the form's graphic controls
  EXPECT_EQ(hit(125, 65), over);    // later controls above earlier ones
  over->SetEnabled(false);
  EXPECT_EQ(hit(125, 65), under);
  over->SetEnabled(true);
  over->Hide();
  EXPECT_EQ(hit(125, 65), under);
  EXPECT_EQ(hit(5, 5), nullptr);
}

TEST_F(ControlsTest, ASecondQuickPressIsADoubleClick) {
  TForm* form = MakeForm();
  auto* a = Add<TProbe>(form, {10, 10, 40, 40}, clBlue);
  int dbl = 0;
  a->OnDblClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, a);
    ++dbl;
  };
  Application->RunUntilIdle();
  const TPoint o = form->ClientOrigin();
  headless->Click(o.X + 20, o.Y + 20);
  headless->Click(o.X + 21, o.Y + 20);
  Application->RunUntilIdle();
  EXPECT_EQ(a->events, (std::vector<std::string>{"down 10,10", "click", "up 10,10", "dblclick",
                                                 "down 11,10", "up 11,10"}));
  EXPECT_EQ(dbl, 1);
  a->events.clear();
  lyth::testing::AdvanceClock(*headless, 600);
  headless->Click(o.X + 20, o.Y + 20);
  Application->RunUntilIdle();
  EXPECT_EQ(a->events, (std::vector<std::string>{"down 10,10", "click", "up 10,10"}));
}

TEST_F(ControlsTest, MouseEventsReachTheHandlers) {
  TForm* form = MakeForm();
  auto* a = Add<TSolid>(form, {10, 10, 40, 40}, clBlue);
  std::vector<std::string> got;
  a->OnMouseDown = [&](TObject*, TMouseButton B, TShiftState S, int X, int Y) {
    got.push_back("down " + std::to_string(B) + " " + std::to_string(S.Contains(ssRight)) + " " +
                  std::to_string(X) + "," + std::to_string(Y));
  };
  a->OnMouseMove = [&](TObject*, TShiftState, int X, int Y) {
    got.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
  };
  a->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int X, int Y) {
    got.push_back("up " + std::to_string(B) + " " + std::to_string(X) + "," + std::to_string(Y));
  };
  a->OnClick = [&](TObject*) { got.push_back("click"); };
  const TPoint o = form->ClientOrigin();
  headless->MoveMouse(o.X + 12, o.Y + 13);
  headless->Press(mbRight);
  headless->Release(mbRight);
  Application->RunUntilIdle();
  EXPECT_EQ(got, (std::vector<std::string>{"move 2,3", "down 1 1 2,3", "up 1 2,3"}));
}

TEST_F(ControlsTest, TheMoveRequestDragsTheWindowUntilTheButtonIsReleased) {
  TForm* form = MakeForm(clWhite);
  auto* grip = Add<TSolid>(form, {0, 0, 200, 20}, clBlue);
  grip->OnMouseDown = [form](TObject*, TMouseButton, TShiftState, int, int) {
    ReleaseCapture();
    form->Perform(WM_SYSCOMMAND, 0xF012, 0);
  };
  int ups = 0;
  grip->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
  Application->RunUntilIdle();
  headless->MoveMouse(110, 105);
  headless->Press();
  headless->MoveMouse(130, 115);
  headless->MoveMouse(150, 125);
  headless->Release();
  Application->RunUntilIdle();
  EXPECT_EQ(form->Left(), 140);
  EXPECT_EQ(form->Top(), 120);
  EXPECT_EQ(form->NativeWindow()->Bounds(), Rect(140, 120, 340, 270));
  EXPECT_EQ(ups, 0);  // the move loop took the release
  EXPECT_EQ(headless->ScreenPixel(141, 121), clBlue);
  EXPECT_EQ(headless->ScreenPixel(141, 141), clWhite);
  EXPECT_EQ(headless->ScreenPixel(101, 101), ColorToRGB(RGB(0, 128, 128)));  // the desktop
}

// ---------------------------------------------------------------------------------------------
// Hints

// The plain hint window keeps its box on the 1024 x 768 screen, pushed back from each edge it
// passes, at its size.
TEST_F(ControlsTest, APlainHintWindowStaysOnTheScreen) {
  Application->Initialize();
  const struct {
    TRect box, placed;
  } cases[] = {
      {{10, 10, 60, 30}, {10, 10, 60, 30}},     {{1000, 100, 1100, 120}, {924, 100, 1024, 120}},
      {{-30, 5, 20, 25}, {0, 5, 50, 25}},       {{100, 760, 200, 790}, {100, 738, 200, 768}},
      {{100, -10, 200, 10}, {100, 0, 200, 20}}, {{1020, 765, 1040, 790}, {1004, 743, 1024, 768}},
  };
  THintWindow* hint = Application->HintWindow();
  ASSERT_NE(hint, nullptr);
  for (const auto& c : cases) {
    hint->ActivateHint(c.box, "Hint");
    EXPECT_EQ(hint->BoundsRect(), c.placed)
        << c.box.Left << "," << c.box.Top << " " << c.box.Right << "," << c.box.Bottom;
  }
}

TEST_F(ControlsTest, AHintShowsAfterThePauseAndHidesOnLeavePressAndTimeout) {
  Application->Initialize();
  TForm* form = MakeForm();
  auto* a = Add<TSolid>(form, {10, 10, 40, 40}, clBlue);
  auto* quiet = Add<TSolid>(form, {100, 10, 40, 40}, clRed);
  a->SetHint("Read me");
  a->SetShowHint(true);
  quiet->SetHint("Not shown: ShowHint is off");
  Application->RunUntilIdle();
  const TPoint o = form->ClientOrigin();
  THintWindow* hint = Application->HintWindow();
  ASSERT_NE(hint, nullptr);

  headless->MoveMouse(o.X + 20, o.Y + 20);
  lyth::testing::AdvanceClock(*headless, 499);
  EXPECT_FALSE(Application->HintShowing());
  lyth::testing::AdvanceClock(*headless, 1);
  ASSERT_TRUE(Application->HintShowing());
  EXPECT_TRUE(hint->Showing());
  EXPECT_EQ(hint->Caption(), "Read me");
  // Below the cursor, topmost, painted and on the screen.
  EXPECT_EQ(hint->Left(), o.X + 20);
  EXPECT_GT(hint->Top(), o.Y + 20);
  EXPECT_TRUE(headless->IsTopmost(hint->NativeWindow()));
  EXPECT_TRUE(headless->IsPopup(hint->NativeWindow()));
  EXPECT_EQ(GetWindowLongA(hint->Handle(), GWL_STYLE) & (WS_POPUP | WS_BORDER),
            LONG(WS_POPUP | WS_BORDER));
  EXPECT_EQ(headless->ScreenPixel(hint->Left(), hint->Top()), ColorToRGB(clWindowFrame));
  EXPECT_EQ(headless->ScreenPixel(hint->Left() + 1, hint->Top() + 1), ColorToRGB(clInfoBk));

  // Moving within the control keeps it; leaving the control hides it.
  headless->MoveMouse(o.X + 25, o.Y + 25);
  Application->RunUntilIdle();
  EXPECT_TRUE(Application->HintShowing());
  headless->MoveMouse(o.X + 120, o.Y + 20);
  Application->RunUntilIdle();
  EXPECT_FALSE(Application->HintShowing());
  EXPECT_FALSE(hint->Showing());
  lyth::testing::AdvanceClock(*headless, 1000);
  EXPECT_FALSE(Application->HintShowing());  // the other control has no hint to show

  // Back over the control: shown again after the pause, hidden by a press.
  headless->MoveMouse(o.X + 20, o.Y + 20);
  lyth::testing::AdvanceClock(*headless, 500);
  EXPECT_TRUE(Application->HintShowing());
  headless->Press();
  headless->Release();
  Application->RunUntilIdle();
  EXPECT_FALSE(Application->HintShowing());
  lyth::testing::AdvanceClock(*headless, 1000);
  EXPECT_FALSE(Application->HintShowing());  // not again until the mouse comes back

  // Leaving the window, then the hide pause.
  headless->MoveMouse(5, 5);
  headless->MoveMouse(o.X + 20, o.Y + 20);
  lyth::testing::AdvanceClock(*headless, 500);
  EXPECT_TRUE(Application->HintShowing());
  lyth::testing::AdvanceClock(*headless, 2499);
  EXPECT_TRUE(Application->HintShowing());
  lyth::testing::AdvanceClock(*headless, 1);
  EXPECT_FALSE(Application->HintShowing());
  EXPECT_EQ(Application->HintWindow(), hint);  // one instance throughout
}

class TTestHintWindow : public THintWindow {
 public:
  explicit TTestHintWindow(TComponent* AOwner) : THintWindow(AOwner) { ++made; }
  ~TTestHintWindow() override { ++freed; }
  void CreateParams(TCreateParams& Params) override {
    THintWindow::CreateParams(Params);
    Params.Style &= ~WS_BORDER;
  }
  void ActivateHint(const TRect& Rect, const std::string& AHint) override {
    shown.push_back(AHint);
    THintWindow::ActivateHint(Rect, AHint);
  }
  static inline int made = 0;
  static inline int freed = 0;
  std::vector<std::string> shown;
};

TEST_F(ControlsTest, TogglingShowHintRecreatesTheHintWindowFromHintWindowClass) {
  Application->Initialize();
  THintWindow* platformWindow = Application->HintWindow();
  ASSERT_NE(platformWindow, nullptr);
  EXPECT_EQ(typeid(*platformWindow), typeid(THintWindow));
  EXPECT_EQ(platformWindow->Owner(), Application);

  // What a hint component's Loaded does.
  TTestHintWindow::made = TTestHintWindow::freed = 0;
  HintWindowClass = &CreateHintWindowOf<TTestHintWindow>;
  Application->SetShowHint(!Application->ShowHint());
  EXPECT_EQ(Application->HintWindow(), nullptr);
  Application->SetShowHint(!Application->ShowHint());
  auto* mine = dynamic_cast<TTestHintWindow*>(Application->HintWindow());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(TTestHintWindow::made, 1);
  EXPECT_EQ(mine->Color(), Application->HintColor());

  TForm* form = MakeForm();
  auto* a = Add<TSolid>(form, {10, 10, 40, 40}, clBlue);
  a->SetHint("Exit");
  a->SetShowHint(true);
  headless->MoveMouse(form->ClientOrigin().X + 20, form->ClientOrigin().Y + 20);
  lyth::testing::AdvanceClock(*headless, 500);
  EXPECT_EQ(mine->shown, (std::vector<std::string>{"Exit"}));
  // The derived class took the border out of the style: no frame line.
  EXPECT_EQ(GetWindowLongA(mine->Handle(), GWL_STYLE) & WS_BORDER, 0);
  EXPECT_EQ(headless->ScreenPixel(mine->Left(), mine->Top()), ColorToRGB(clInfoBk));

  // Off and on while hints are off: made and freed once, and they stay off.
  Application->SetShowHint(false);
  EXPECT_EQ(TTestHintWindow::freed, 1);
  Application->SetShowHint(!Application->ShowHint());
  Application->SetShowHint(!Application->ShowHint());
  EXPECT_FALSE(Application->ShowHint());
  EXPECT_EQ(Application->HintWindow(), nullptr);
  EXPECT_EQ(TTestHintWindow::made, 2);
  EXPECT_EQ(TTestHintWindow::freed, 2);
}

// ---------------------------------------------------------------------------------------------
// Forms and the loop

class TResForm;
TResForm* ResForm = nullptr;

class TTopBar : public TSolid {
 public:
  explicit TTopBar(TComponent* AOwner) : TSolid(AOwner, clBlue) {
    SetAlign(alTop);
    SetHeight(35);
  }
};

class TResForm : public TForm {
 public:
  explicit TResForm(TComponent* AOwner) : TForm(AOwner) {}
  void FormCreate(TObject* Sender) {
    createdWithReference = Sender == ResForm;
    createdWithMainForm = Application->MainForm();
  }
  bool createdWithReference = false;
  TForm* createdWithMainForm = nullptr;
};

void RegisterTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass<TTopBar, TGraphicControl>("TTopBar");
  RegisterClass<TResForm, TForm>("TResForm").Method("FormCreate", &TResForm::FormCreate);
}

TEST_F(ControlsTest, CreateFormReadsTheResourceAndTheFirstFormIsTheMainForm) {
  TForm probe(nullptr);  // makes sure the framework's classes are registered
  RegisterTestClasses();
  Application->Initialize();
  Application->CreateForm(ResForm);
  ASSERT_NE(ResForm, nullptr);
  EXPECT_TRUE(ResForm->createdWithReference);
  EXPECT_EQ(ResForm->createdWithMainForm, nullptr);
  EXPECT_EQ(Application->MainForm(), ResForm);
  EXPECT_EQ(ResForm->BoundsRect(), Rect(133, 147, 133 + 375, 147 + 344));
  EXPECT_EQ(ResForm->ClientWidth(), 375);
  EXPECT_EQ(ResForm->Caption(), "MainForm");
  EXPECT_FALSE(ResForm->Visible());
  ASSERT_EQ(ResForm->ControlCount(), 1);
  auto* panel = dynamic_cast<TCustomPanel*>(ResForm->Controls(0));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->BoundsRect(), Rect(0, 0, 375, 344));
  ASSERT_EQ(panel->ControlCount(), 1);
  EXPECT_EQ(panel->Controls(0)->BoundsRect(), Rect(1, 1, 374, 33));
  EXPECT_EQ(panel->Controls(0)->Hint(), "Drag me");

  TForm* second = nullptr;
  Application->CreateForm(second);
  EXPECT_EQ(Application->MainForm(), ResForm);
  ResForm = nullptr;
}

TEST_F(ControlsTest, TerminateOrClosingTheMainFormEndsRun) {
  // Nothing queued and nothing to end the loop: reported, not hung.
  TForm* main = nullptr;
  Application->CreateForm(main);
  main->SetBorderStyle(bsNone);
  main->SetBounds(0, 0, 100, 100);
  EXPECT_THROW(Application->Run(), EPlatformError);
  EXPECT_TRUE(main->Showing());  // Run showed the main form

  auto* exit = Add<TSolid>(main, {10, 10, 20, 20}, clRed);
  exit->OnClick = [](TObject*) { Application->Terminate(); };
  headless->Click(15, 15);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(headless->PendingEvents(), 0u);

  Application->Reset();
  Application->CreateForm(main);
  main->Show();
  Application->RunUntilIdle();
  headless->CloseWindow(main->NativeWindow());
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(main->Visible());
}

TEST_F(ControlsTest, ScreenAndMouseReportTheBackend) {
  EXPECT_EQ(Screen->Width(), 1024);
  EXPECT_EQ(Screen->Height(), 768);
  headless->MoveMouse(300, 200);
  Application->RunUntilIdle();
  EXPECT_EQ(Mouse->CursorPos(), Point(300, 200));
}

}  // namespace
}  // namespace lyth
