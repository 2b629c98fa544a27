// Renders a window with a few controls on the headless backend and writes the screen (and the
// window alone) to PNG files: controls_sample [screen.png [window.png]].
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "lyth/platform/framework/CustomPanel.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"

using namespace lyth;

namespace {

// A solid box with a one-pixel dark outline.
class TBox : public TGraphicControl {
 public:
  TBox(TComponent* AOwner, TColor C) : TGraphicControl(AOwner), color_(C) {}
  void Paint() override {
    // The outline is what the second fill leaves uncovered: the whole area goes black, then the
    // colour fills all but one pixel on each side, so an 80 by 30 box gets a 78 by 28 middle.
    TCanvas& c = *Canvas();
    c.Brush()->SetColor(clBlack);
    c.FillRect({0, 0, Width(), Height()});
    c.Brush()->SetColor(color_);
    c.FillRect({1, 1, Width() - 1, Height() - 1});
  }

 private:
  TColor color_;
};

// Picks up what lies beneath it, blends half of its colour over it and writes its caption.
class TGlass : public TGraphicControl {
 public:
  TGlass(TComponent* AOwner, TColor C) : TGraphicControl(AOwner), color_(C) {}
  void Paint() override {
    TBitmap back;
    back.SetSize(Width(), Height());
    PickUpBackground(back.Canvas()->Handle(), ClientRect());
    // A system colour has to become plain RGB before its channels can be split.
    const TColor rgb = ColorToRGB(color_);
    // Scan line bytes run blue, green, red, so the channels are listed in that order and x % 3
    // picks the one that matches each byte.
    const int c[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    for (int y = 0; y < back.Height(); ++y) {
      Byte* row = back.ScanLine(y);
      // The sum is taken as int and is at most 510, so its half fits a byte. Black glass over a
      // red value of 70 gives 35; white gives 162.
      for (int x = 0; x < back.Width() * 3; ++x) row[x] = Byte((row[x] + c[x % 3]) / 2);
    }
    Canvas()->Draw(0, 0, &back);
    // A clear brush keeps the text from painting a solid box over the blend.
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Font()->SetColor(clWhite);
    Canvas()->TextOut(4, 2, Caption());
    Canvas()->Brush()->SetStyle(bsSolid);
  }

 private:
  TColor color_;
};

// Parent serves as both owner and visual parent; Args go to T's constructor after the owner.
template <typename T, typename... A>
T* Add(TWinControl* Parent, const char* Caption, int X, int Y, int W, int H, A... Args) {
  T* c = new T(Parent, Args...);
  c->SetCaption(Caption);
  c->SetBounds(X, Y, W, H);
  c->SetParent(Parent);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string screenFile = argc > 1 ? argv[1] : "controls_sample.png";
  const std::string windowFile = argc > 2 ? argv[2] : "controls_sample_window.png";
  try {
    auto owned = std::make_unique<THeadlessBackend>(640, 400);
    // Taken before the move below, which leaves owned null while the backend stays at the same
    // address.
    THeadlessBackend& headless = *owned;
    SetBackend(std::move(owned));
    Application->Initialize();

    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetCaption("Controls sample");
    form->SetBorderStyle(bsSingle);
    form->SetBounds(40, 30, 420, 300);
    form->SetColor(RGB(236, 233, 216));

    // The empty bounds don't matter, as alClient sizes the panel to the form.
    auto* panel = Add<TCustomPanel>(form, "Panel", 0, 0, 0, 0);
    panel->SetAlign(alClient);
    panel->SetBevelWidth(2);
    panel->SetColor(RGB(70, 110, 160));
    auto* top = Add<TBox>(panel, "Top", 0, 0, 10, 30, RGB(30, 50, 90));
    top->SetAlign(alTop);
    Add<TBox>(panel, "Red", 30, 60, 120, 90, clRed);
    Add<TBox>(panel, "Yellow", 110, 110, 120, 90, clYellow);
    // Added after the boxes so that it has them beneath it: it spans x 60 to 280 and y 90 to 130,
    // crossing both red and yellow.
    Add<TGlass>(panel, "Dark glass", 60, 90, 220, 40, clBlack);
    Add<TGlass>(panel, "Light glass", 200, 130, 160, 70, clWhite);
    auto* inner = Add<TCustomPanel>(panel, "Inner", 260, 40, 120, 60);
    inner->SetBevelOuter(bvLowered);
    inner->SetCaption("TCustomPanel");
    auto* hinted = Add<TBox>(panel, "Hinted", 30, 200, 80, 30, clLime);
    hinted->SetHint("A hint from the platform's hint window");
    hinted->SetShowHint(true);

    form->Show();
    Application->RunUntilIdle();
    // Rest the mouse on the green box until its hint shows.
    const TPoint p = hinted->ClientToScreen({40, 15});
    headless.MoveMouse(p.X, p.Y);
    Application->RunUntilIdle();
    // The first idle run handles the mouse move, the clock step passes the hint delay without real
    // waiting, and the next run lets the hint appear.
    headless.StepClock(600);
    Application->RunUntilIdle();

    headless.SnapshotScreen(screenFile);
    headless.SnapshotWindow(form->NativeWindow(), windowFile);
    std::printf("wrote %s and %s\n", screenFile.c_str(), windowFile.c_str());
    // The application is reset while its backend is still installed; headless must not be used
    // after the backend is removed.
    Application->Reset();
    SetBackend(nullptr);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "controls_sample: %s\n", e.what());
    return 1;
  }
}
