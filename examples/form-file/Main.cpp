// A form read from its own form file, Settings.lfm, with its own pictures (pictures/*.bmp). The
// build embeds the form as the resource TSETTINGSFORM with the pictures it names spliced in
// (lyth_add_resources in CMakeLists.txt), so the program needs no files at run time. The form
// reader makes the components, fills the fields named like them and binds OnClick = GoClick.
//
//   form_file                      opens the window on the desktop (LYTH_BACKEND, DISPLAY)
//   form_file --snapshot OUT.png   renders it headlessly: "Fast" and "Go" clicked, then the
//                                  window to OUT.png
#include <lyth/controls/LythButton.h>
#include <lyth/controls/LythCheckBox.h>
#include <lyth/controls/LythComponents.h>
#include <lyth/controls/LythHint.h>
#include <lyth/controls/LythLabel.h>
#include <lyth/controls/LythPanel.h>
#include <lyth/controls/LythRadioButton.h>
#include <lyth/controls/LythTitleBar.h>
#include <lyth/platform/components/Published.h>
#include <lyth/platform/desktop/DesktopBackend.h>
#include <lyth/platform/framework/Forms.h>
#include <lyth/platform/headless/HeadlessBackend.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace lyth;

namespace {

void RegisterSettingsForm();

// The window. Every component comes from the form resource; the form owns them.
class TSettingsForm : public TForm {
 public:
  explicit TSettingsForm(TComponent* AOwner) : TForm(AOwner) { RegisterSettingsForm(); }

  TLythLabel* Status = nullptr;
  TLythCheckBox* Sound = nullptr;
  TLythRadioButton* Fast = nullptr;
  TLythButton* Go = nullptr;

  // Bound by the form file (OnClick = GoClick).
  void GoClick(TObject*) {
    Status->Caption()->SetText(std::string(Sound->Checked() ? "Sound on" : "Sound off") +
                               (Fast->Checked() ? ", fast" : ", slow"));
  }
};

// The classes the form file names, and TSettingsForm with the fields and the method it binds.
void RegisterSettingsForm() {
  static const bool registered = [] {
    RegisterLythComponents();
    RegisterClass<TSettingsForm, TForm>("TSettingsForm")
        .ComponentField("Status", &TSettingsForm::Status)
        .ComponentField("Sound", &TSettingsForm::Sound)
        .ComponentField("Fast", &TSettingsForm::Fast)
        .ComponentField("Go", &TSettingsForm::Go)
        .Method("GoClick", &TSettingsForm::GoClick);
    return true;
  }();
  (void)registered;
}

TSettingsForm* SettingsForm = nullptr;

int Snapshot(const std::string& File) {
  auto owned = std::make_unique<THeadlessBackend>();
  THeadlessBackend& headless = *owned;
  SetBackend(std::move(owned));
  Application->Initialize();
  Application->CreateForm(SettingsForm);
  SettingsForm->Show();
  Application->RunUntilIdle();
  for (TControl* control :
       {static_cast<TControl*>(SettingsForm->Fast), static_cast<TControl*>(SettingsForm->Go)}) {
    const TPoint p = control->ClientToScreen({control->Width() / 2, control->Height() / 2});
    headless.Click(p.X, p.Y);
    Application->RunUntilIdle();
    headless.StepClock(1000);  // no double click
  }
  headless.MoveMouse(0, 0);  // no hint
  Application->RunUntilIdle();
  headless.SnapshotWindow(SettingsForm->NativeWindow(), File);
  return 0;
}

int Run() {
  SetBackend(CreateDesktopBackend());
  Application->Initialize();
  Application->CreateForm(SettingsForm);
  Application->Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "--snapshot") == 0) return Snapshot(argv[2]);
    if (argc != 1) {
      std::fprintf(stderr, "usage: form_file [--snapshot OUT.png]\n");
      return 2;
    }
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "form_file: %s\n", e.what());
    return 1;
  }
}
