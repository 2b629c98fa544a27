/*
 * Backs the demo window: it ties component names and handler names from the form resource to
 * members of the form, then reacts to the events bound to them. Constructing the form triggers the
 * registration, so the names are known before the reader fills the pointers. The handlers use
 * those pointers unchecked and therefore need a form that has been read.
 */
#include "demo/Main.h"

#include "lyth/controls/LythComponents.h"
#include "lyth/platform/components/Published.h"

namespace lyth {

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterMainForm();
}

void TMainForm::FormCreate(TObject*) {
  // Uses the global rather than this, so MainForm must already be set when the handler runs.
  TitleBar->HideCaption(MainForm);
}

void TMainForm::LythButton2Click(TObject*) {
  Application->Terminate();
}

void TMainForm::SetAntiAlias(TObject*) {
  TLythCaption* caption = LythLabel2->Caption();
  if (LythCheckBox1->Checked()) {
    // Each setter that changes a value measures and notifies at once, while the pixels wait until
    // the maps are next read.
    caption->SetText("Anti-Aliased");
    caption->SetAntiAlias(true);
  } else {
    caption->SetText("Not Anti-Aliased");
    caption->SetAntiAlias(false);
  }
}

void TMainForm::SetOpacity(TObject* Sender) {
  // A null Sender also gives a null result here and ends in the throw.
  auto* button = dynamic_cast<TLythRadioButton*>(Sender);
  if (!button) throw EInvalidCast("SetOpacity: the sender is not a TLythRadioButton");
  // Only the low byte of Tag counts: 306 (0x132) would give 50.
  LythLabel3->Caption()->SetOpacity(static_cast<TOpacity>(button->Tag() & 0xFF));
}

void RegisterMainForm() {
  // The static's initializer runs once; if it throws, the next call tries again.
  static const bool registered = [] {
    RegisterLythComponents();  // the classes the form resource names
    RegisterClass<TMainForm, TForm>("TMainForm")
        .ComponentField("LythPanel1", &TMainForm::LythPanel1)
        .ComponentField("TitleBar", &TMainForm::TitleBar)
        .ComponentField("LythHint1", &TMainForm::LythHint1)
        .ComponentField("LythButton1", &TMainForm::LythButton1)
        .ComponentField("LythButton2", &TMainForm::LythButton2)
        .ComponentField("LythLabel1", &TMainForm::LythLabel1)
        .ComponentField("LythLabel2", &TMainForm::LythLabel2)
        .ComponentField("LythCheckBox1", &TMainForm::LythCheckBox1)
        .ComponentField("LythRadioButton1", &TMainForm::LythRadioButton1)
        .ComponentField("LythRadioButton2", &TMainForm::LythRadioButton2)
        .ComponentField("LythRadioButton3", &TMainForm::LythRadioButton3)
        .ComponentField("LythRadioButton4", &TMainForm::LythRadioButton4)
        .ComponentField("LythRadioButton5", &TMainForm::LythRadioButton5)
        .ComponentField("LythLabel3", &TMainForm::LythLabel3)
        .ComponentField("LythLabel4", &TMainForm::LythLabel4)
        .ComponentField("LythLabel5", &TMainForm::LythLabel5)
        .ComponentField("LythLabel6", &TMainForm::LythLabel6)
        .ComponentField("LythLabel7", &TMainForm::LythLabel7)
        .ComponentField("LythLabel8", &TMainForm::LythLabel8)
        .ComponentField("LythLabel9", &TMainForm::LythLabel9)
        .Method("FormCreate", &TMainForm::FormCreate)
        .Method("LythButton2Click", &TMainForm::LythButton2Click)
        .Method("SetAntiAlias", &TMainForm::SetAntiAlias)
        .Method("SetOpacity", &TMainForm::SetOpacity);
    return true;
  }();
  (void)registered;
}

}  // namespace lyth
