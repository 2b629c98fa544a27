// A form built in code, without a form file: a textured panel filling the window, a title bar
// that drags it, a label, a check box, a group of three radio buttons and a button whose click
// handler counts the clicks in the label.
//
//   form_in_code                      opens the window on the desktop (LYTH_BACKEND, DISPLAY)
//   form_in_code --snapshot OUT.png   renders it headlessly: the check box, the second radio
//                                     button and the button clicked, then the window to OUT.png
#include <lyth/controls/LythButton.h>
#include <lyth/controls/LythCheckBox.h>
#include <lyth/controls/LythLabel.h>
#include <lyth/controls/LythPanel.h>
#include <lyth/controls/LythRadioButton.h>
#include <lyth/controls/LythTitleBar.h>
#include <lyth/platform/desktop/DesktopBackend.h>
#include <lyth/platform/framework/Forms.h>
#include <lyth/platform/headless/HeadlessBackend.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace lyth;

namespace {

// The window. Its controls are components it owns (freed with it) and children of the panel.
class THelloForm : public TForm {
 public:
  explicit THelloForm(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNone);
    SetCaption("Lyth Pack in code");
    SetClientWidth(300);
    SetClientHeight(220);

    Panel = new TLythPanel(this);
    Panel->SetParent(this);
    Panel->SetAlign(alClient);
    Panel->SetBevelWidth(4);
    TBitmap texture;
    PaintTexture(texture);
    Panel->SetTexture(&texture);  // the panel keeps a copy

    TitleBar = new TLythTitleBar(this);
    TitleBar->SetParent(Panel);
    TitleBar->SetMoveObject(this);
    TitleBar->Bar()->SetColor(clTeal);
    TitleBar->Caption()->SetText("Made in code");
    TitleBar->Caption()->Font()->SetName("Arial");
    TitleBar->Caption()->Font()->SetHeight(-20);
    TitleBar->Caption()->SetAntiAlias(true);

    Counter = new TLythLabel(this);
    Counter->SetParent(Panel);
    Counter->SetLeft(16);
    Counter->SetTop(44);
    Counter->Caption()->SetText("Not clicked yet");
    Counter->Caption()->Font()->SetName("Times New Roman");
    Counter->Caption()->Font()->SetHeight(-22);
    Counter->Caption()->Font()->SetColor(clNavy);
    Counter->Caption()->SetAntiAlias(true);

    Shadows = new TLythCheckBox(this);
    Shadows->SetParent(Panel);
    Shadows->SetLeft(16);
    Shadows->SetTop(86);
    Shadows->Caption()->SetText("Soft shadow");
    Shadows->Caption()->SetAntiAlias(true);
    Shadows->OnClick = [this](TObject*) {
      Counter->Caption()->Shadow()->SetBlur(Shadows->Checked() ? 3 : 0);
    };

    // Radio buttons on one parent form a group: checking one clears the others.
    const char* const sizes[] = {"Small", "Medium", "Large"};
    for (int i = 0; i < 3; ++i) {
      Sizes[i] = new TLythRadioButton(this);
      Sizes[i]->SetParent(Panel);
      Sizes[i]->SetLeft(16 + 90 * i);
      Sizes[i]->SetTop(122);
      Sizes[i]->SetTag(16 + 6 * i);
      Sizes[i]->Caption()->SetText(sizes[i]);
      Sizes[i]->OnClick = [this](TObject* Sender) {
        auto* button = static_cast<TLythRadioButton*>(Sender);
        Counter->Caption()->Font()->SetHeight(-button->Tag());
      };
    }
    Sizes[1]->SetChecked(true);

    Button = new TLythButton(this);
    Button->SetParent(Panel);
    Button->SetLeft(16);
    Button->SetTop(164);
    Button->SetHint("Counts its clicks in the label");
    Button->SetShowHint(true);
    Button->OnClick = [this](TObject*) {
      ++clicks_;
      Counter->Caption()->SetText("Clicked " + std::to_string(clicks_) +
                                  (clicks_ == 1 ? " time" : " times"));
    };
  }

  TLythPanel* Panel = nullptr;
  TLythTitleBar* TitleBar = nullptr;
  TLythLabel* Counter = nullptr;
  TLythCheckBox* Shadows = nullptr;
  TLythRadioButton* Sizes[3] = {};
  TLythButton* Button = nullptr;

 private:
  // A 32 x 32 tile of soft diagonal stripes.
  static void PaintTexture(TBitmap& tile) {
    tile.SetPixelFormat(pf24bit);
    tile.SetSize(32, 32);
    for (int y = 0; y < 32; ++y) {
      Byte* row = tile.ScanLine(y);
      for (int x = 0; x < 32; ++x) {
        const int shade = ((x + y) % 16) * 3;
        row[3 * x + 0] = Byte(200 + shade / 2);  // blue
        row[3 * x + 1] = Byte(170 + shade);      // green
        row[3 * x + 2] = Byte(140 + shade);      // red
      }
    }
  }

  int clicks_ = 0;
};

THelloForm* HelloForm = nullptr;

int Snapshot(const std::string& File) {
  auto owned = std::make_unique<THeadlessBackend>();
  THeadlessBackend& headless = *owned;
  SetBackend(std::move(owned));
  Application->Initialize();
  Application->CreateForm(HelloForm);
  HelloForm->Show();
  Application->RunUntilIdle();
  for (TControl* control :
       {static_cast<TControl*>(HelloForm->Shadows), static_cast<TControl*>(HelloForm->Sizes[2]),
        static_cast<TControl*>(HelloForm->Button)}) {
    const TPoint p = control->ClientToScreen({control->Width() / 2, control->Height() / 2});
    headless.Click(p.X, p.Y);
    Application->RunUntilIdle();
    headless.StepClock(1000);  // no double click
  }
  headless.MoveMouse(0, 0);  // no hint
  Application->RunUntilIdle();
  headless.SnapshotWindow(HelloForm->NativeWindow(), File);
  return 0;
}

int Run() {
  SetBackend(CreateDesktopBackend());
  Application->Initialize();
  Application->CreateForm(HelloForm);
  Application->Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "--snapshot") == 0) return Snapshot(argv[2]);
    if (argc != 1) {
      std::fprintf(stderr, "usage: form_in_code [--snapshot OUT.png]\n");
      return 2;
    }
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "form_in_code: %s\n", e.what());
    return 1;
  }
}
