#include "controls/LythComponents.h"

#include "controls/LythButton.h"
#include "controls/LythCheckBox.h"
#include "controls/LythHint.h"
#include "controls/LythLabel.h"
#include "controls/LythPanel.h"
#include "controls/LythRadioButton.h"
#include "controls/LythTitleBar.h"

namespace lyth {

void RegisterLythComponents() {
  RegisterLythPanel();
  RegisterLythTitleBar();
  RegisterLythButton();
  RegisterLythLabel();
  RegisterLythCheckBox();
  RegisterLythRadioButton();
  RegisterLythHint();
}

}  // namespace lyth
