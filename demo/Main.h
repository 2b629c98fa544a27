// Unit Main: the demo's main form, TMainForm, loaded from its form resource "TMAINFORM".
#pragma once

#include "lyth/controls/LythButton.h"
#include "lyth/controls/LythCheckBox.h"
#include "lyth/controls/LythHint.h"
#include "lyth/controls/LythLabel.h"
#include "lyth/controls/LythPanel.h"
#include "lyth/controls/LythRadioButton.h"
#include "lyth/controls/LythTitleBar.h"
#include "lyth/platform/framework/Forms.h"

namespace lyth {

// The one window of the demo. Every component comes from the form resource; the references are
// filled by the form reader with the components of the same name.
class TMainForm : public TForm {
 public:
  explicit TMainForm(TComponent* AOwner);

  TLythPanel* LythPanel1 = nullptr;
  TLythTitleBar* TitleBar = nullptr;
  TLythHint* LythHint1 = nullptr;
  TLythButton* LythButton1 = nullptr;
  TLythButton* LythButton2 = nullptr;
  TLythLabel* LythLabel1 = nullptr;
  TLythLabel* LythLabel2 = nullptr;
  TLythCheckBox* LythCheckBox1 = nullptr;
  TLythRadioButton* LythRadioButton1 = nullptr;
  TLythRadioButton* LythRadioButton2 = nullptr;
  TLythRadioButton* LythRadioButton3 = nullptr;
  TLythRadioButton* LythRadioButton4 = nullptr;
  TLythRadioButton* LythRadioButton5 = nullptr;
  TLythLabel* LythLabel3 = nullptr;
  TLythLabel* LythLabel4 = nullptr;
  TLythLabel* LythLabel5 = nullptr;
  TLythLabel* LythLabel6 = nullptr;
  TLythLabel* LythLabel7 = nullptr;
  TLythLabel* LythLabel8 = nullptr;
  TLythLabel* LythLabel9 = nullptr;

  // Handlers the form resource binds by name.
  void FormCreate(TObject* Sender);
  void LythButton2Click(TObject* Sender);
  void SetAntiAlias(TObject* Sender);
  void SetOpacity(TObject* Sender);
};

// The form's global reference, set by Application->CreateForm before the form is read.
extern TMainForm* MainForm;

// Registers TMainForm with its fields and handlers (any number of calls).
void RegisterMainForm();

}  // namespace lyth
