// A real-window look at what the library draws, until the demo program exists: a borderless
// window with a textured panel and translucent, shadowed captions. Drag the title to move the
// window; "Close" ends the program.
//
//   preview                     shows the window on $DISPLAY (the X11 backend)
//   preview --snapshot FILE.png renders the window headlessly into a PNG and exits
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "classes/LythClasses.h"
#include "platform/base/Errors.h"
#include "platform/controls/Control.h"
#include "platform/controls/CustomPanel.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Windows.h"
#include "platform/graphics/Graphics.h"
#include "platform/headless/HeadlessBackend.h"
#if LYTH_HAVE_X11
#include "platform/x11/X11Backend.h"
#endif

using namespace lyth;

namespace {

// A panel face of warm, grained stone: rings and a hashed grain, then a 2-pixel raised bevel.
// The face is kept in a bitmap and rebuilt when the size changes.
class TTexturedPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;

  void Paint() override {
    // The face depends on nothing but the size, so a plain repaint only copies the bitmap.
    if (face_.Width() != Width() || face_.Height() != Height()) Rebuild();
    Canvas()->Draw(0, 0, &face_);
  }

 private:
  void Rebuild() {
    face_.SetSize(Width(), Height());
    for (int y = 0; y < Height(); ++y) {
      Byte* row = face_.ScanLine(y);
      for (int x = 0; x < Width(); ++x) {
        // Halving x and y gives each 2 x 2 block one hash and so one grain value; unsigned
        // arithmetic lets the products wrap in a defined way.
        unsigned h = unsigned(x / 2) * 73856093u ^ unsigned(y / 2) * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        const int grain = int((h >> 24) & 15);
        // The centre lies a third of the way across and a full height below the panel, so only
        // arcs of the rings are seen. Dividing the squared distance makes the rings narrower
        // further out.
        const int dx = x - Width() / 3, dy = y - Height() * 2;
        const int ring = ((dx * dx + dy * dy) / 151) % 28;
        // A triangle wave, 0 up to 14 and back: ring 13 gives 13, ring 27 gives 1. With grain up
        // to 15 the largest sum below is 168 + 28 + 15 = 211, so no byte overflows.
        const int wave = ring < 14 ? ring : 28 - ring;
        row[x * 3 + 0] = Byte(92 + wave + grain);       // blue
        row[x * 3 + 1] = Byte(132 + wave * 2 + grain);  // green
        row[x * 3 + 2] = Byte(168 + wave * 2 + grain);  // red
      }
    }
    TCanvas& c = *face_.Canvas();
    const int w = Width(), h = Height();
    // The second turn draws one pixel further in. Shadow follows highlight, so it takes the bottom
    // left and top right corners, where both reach.
    for (int i = 0; i < 2; ++i) {
      c.Brush()->SetColor(clBtnHighlight);
      c.FillRect({i, i, w - i, i + 1});
      c.FillRect({i, i, i + 1, h - i});
      c.Brush()->SetColor(clBtnShadow);
      c.FillRect({i, h - i - 1, w - i, h - i});
      c.FillRect({w - i - 1, i, w - i, h - i});
    }
  }

  TBitmap face_;
};

// A caption on a translucent tint: picks up what its parent shows beneath it, blends the tint
// over it and draws the caption inside. It sizes itself to the caption plus Padding unless it
// was given a fixed size. With DragsWindow a left press moves the window.
class TCaptionControl : public TGraphicControl {
 public:
  explicit TCaptionControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

  TLythCaption caption;
  TColor Tint = clNone;
  // Must stay within 0 to 100, or the blending weights in Paint leave the range 0 to 255.
  int TintOpacity = 0;  // percent
  int Padding = 4;
  bool DragsWindow = false;

  // Paint does not refit the control, so call this again after changing the caption or Padding,
  // and set a fixed width only afterwards.
  void FitToCaption() {
    SetBounds(Left(), Top(), caption.GetWidth() + 2 * Padding, caption.GetHeight() + 2 * Padding);
  }

  void Paint() override {
    // Composed off screen and drawn in one go; the caption comes last so that the tint does not
    // cover its text.
    TBitmap back;
    back.SetSize(Width(), Height());
    PickUpBackground(back.Canvas()->Handle());
    if (Tint != clNone && TintOpacity > 0) {
      const TColor rgb = ColorToRGB(Tint);
      // Blue, green, red is the byte order of a scan line, so x % 3 picks the matching channel.
      const int c[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
      // 30 percent gives 76; white over a byte of 100 then becomes (255 * 76 + 100 * 179) / 255 =
      // 146.
      const int a = TintOpacity * 255 / 100;
      for (int y = 0; y < back.Height(); ++y) {
        Byte* row = back.ScanLine(y);
        for (int x = 0; x < back.Width() * 3; ++x)
          row[x] = Byte((c[x % 3] * a + row[x] * (255 - a)) / 255);
      }
    }
    Canvas()->Draw(0, 0, &back);
    caption.DrawInside(Canvas(), Padding, Padding);
  }

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (!DragsWindow || Button != mbLeft) return;
    // The direct parent may be just a panel, so this climbs to the window that has no parent
    // itself. Without a parent nothing is sent.
    TWinControl* window = Parent();
    while (window && window->Parent()) window = window->Parent();
    ReleaseCapture();
    if (window) window->Perform(WM_SYSCOMMAND, 0xF012, 0);
  }
};

// Filled by position in the braces of TPreviewForm, so a change in the order of the fields must be
// repeated in each of those lists.
struct TCaptionSettings {
  const char* Text;
  const char* Font;
  int Height;
  TFontStyles Style;
  TColor Color;
  bool AntiAlias;
  TOpacity Opacity;
  Word Blur;
  TColor ShadowColor;
  int OffsetX, OffsetY;
  TOpacity ShadowOpacity;
};

// Touches the caption only and leaves the control's size alone, which is why Add calls
// FitToCaption afterwards.
void Configure(TLythCaption& c, const TCaptionSettings& s) {
  c.SetAntiAlias(s.AntiAlias);
  c.Font()->SetColor(s.Color);
  c.Font()->SetHeight(s.Height);
  c.Font()->SetName(s.Font);
  c.Font()->SetStyle(s.Style);
  c.SetOpacity(s.Opacity);
  c.Shadow()->SetBlur(s.Blur);
  c.Shadow()->SetColor(s.ShadowColor);
  c.Shadow()->SetOffsetX(s.OffsetX);
  c.Shadow()->SetOffsetY(s.OffsetY);
  c.Shadow()->SetOpacity(s.ShadowOpacity);
  c.SetText(s.Text);
}

class TPreviewForm : public TForm {
 public:
  explicit TPreviewForm(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNone);
    SetCaption("Lyth preview");
    // The size is set before the children are made, because the title and the Close caption are
    // placed from the panel's width and height.
    SetBounds(133, 147, 375, 344);
    SetShowHint(true);

    auto* panel = new TTexturedPanel(this);
    panel->SetAlign(alClient);
    panel->SetParent(this);

    auto* title =
        Add(panel, 1, 1,
            {"Here is the Lyth Pack", "Times New Roman", -35,
             TFontStyles{fsBold, fsItalic, fsUnderline}, clNavy, true, 100, 3, clBlack, 5, 5, 75});
    title->Tint = clWhite;
    title->TintOpacity = 30;
    title->Padding = 8;
    title->FitToCaption();
    // Comes after FitToCaption, which would set the width back to that of the text. From Left = 1,
    // two pixels less leave one free at either side.
    title->SetWidth(panel->Width() - 2);
    title->DragsWindow = true;
    title->SetHint("Drag here to move the window");

    Add(panel, 24, 70,
        {"Not Anti-Aliased", "Bookman Old Style", -19, TFontStyles{fsBold}, clWindowText, false,
         100, 3, clBlack, 4, 4, 75})
        ->SetHint("Drawn at its own size, no halving");
    Add(panel, 24, 108,
        {"Anti-Aliased", "Bookman Old Style", -19, TFontStyles{fsBold}, clWindowText, true, 100, 3,
         clBlack, 4, 4, 75})
        ->SetHint("Drawn at twice the size and halved");
    Add(panel, 24, 150,
        {"Opacity 50 %", "Arial Black", -30, TFontStyles{}, clBlue, true, 50, 0, clBlack, 0, 0, 0});
    Add(panel, 24, 210,
        {"Shadow", "Arial Narrow", -21, TFontStyles{fsBold}, clWindowText, true, 100, 3, clBlue, 4,
         4, 75});
    auto* glass = Add(
        panel, 140, 206,
        {"On glass", "Arial", -21, TFontStyles{fsBold}, clWhite, true, 100, 2, clBlack, 2, 2, 100});
    glass->Tint = clNavy;
    glass->TintOpacity = 45;
    glass->Padding = 10;
    // Add has already fitted the control with the default Padding, so the new value needs a second
    // fit.
    glass->FitToCaption();

    auto* close =
        Add(panel, 0, 0,
            {"Close", "Arial", -16, TFontStyles{fsBold}, clWhite, true, 100, 2, clBlack, 2, 2, 75});
    close->Tint = RGB(140, 20, 20);
    close->TintOpacity = 70;
    close->Padding = 8;
    close->FitToCaption();
    // Needs the final size of the control: the right and bottom edges end up 16 pixels inside the
    // panel.
    close->SetLeft(panel->Width() - close->Width() - 16);
    close->SetTop(panel->Height() - close->Height() - 16);
    close->SetHint("Ends the preview");
    close->OnClick = [](TObject*) { Application->Terminate(); };
  }

 private:
  // The form is the owner of the new control and Parent the place where it shows; callers use the
  // returned pointer for further settings and do not delete it.
  TCaptionControl* Add(TWinControl* Parent, int X, int Y, const TCaptionSettings& Settings) {
    auto* c = new TCaptionControl(this);
    Configure(c->caption, Settings);
    c->SetLeft(X);
    c->SetTop(Y);
    c->FitToCaption();
    c->SetParent(Parent);
    return c;
  }
};

int Snapshot(const std::string& File) {
  auto owned = std::make_unique<THeadlessBackend>();
  // SetBackend takes over the pointer, so this reference is kept for SnapshotWindow. Do not use it
  // once the backend has been replaced below.
  THeadlessBackend& headless = *owned;
  SetBackend(std::move(owned));
  Application->Initialize();
  TPreviewForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  // Lets the pending work, painting included, finish before the picture is taken.
  Application->RunUntilIdle();
  headless.SnapshotWindow(form->NativeWindow(), File);
  Application->Reset();
  SetBackend(nullptr);
  return 0;
}

#if LYTH_HAVE_X11
int Show() {
  SetBackend(CreateX11Backend());
  Application->Initialize();
  TPreviewForm* form = nullptr;
  Application->CreateForm(form);
  // Returns once the application is told to terminate, as the Close caption does; the clean-up
  // below runs after that.
  Application->Run();
  // The windows go before the connection they live on.
  Application->Reset();
  SetBackend(nullptr);
  return 0;
}
#else
// Keeps main the same in both builds: the exception ends there as a message and exit code 1.
int Show() {
  throw EPlatformError("built without a window system (LYTH_X11=OFF): only --snapshot works");
}
#endif

}  // namespace

// Exit codes: 0 after a normal run, 1 for a platform error, 2 for wrong arguments. The snapshot
// case is tested first because the next test rejects every other argument.
int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "--snapshot") == 0) return Snapshot(argv[2]);
    if (argc != 1) {
      std::fprintf(stderr, "usage: %s [--snapshot FILE.png]\n", argv[0]);
      return 2;
    }
    return Show();
  } catch (const EPlatformError& e) {
    std::fprintf(stderr, "preview: %s\n", e.what());
    return 1;
  }
}
