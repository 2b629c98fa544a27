/*
 * Runs the components' own registration functions one after another and keeps no flag itself;
 * ignoring a repeated call is left to each of them.
 */
#include "lyth/controls/LythComponents.h"

#include "lyth/controls/LythButton.h"
#include "lyth/controls/LythCheckBox.h"
#include "lyth/controls/LythHint.h"
#include "lyth/controls/LythLabel.h"
#include "lyth/controls/LythPanel.h"
#include "lyth/controls/LythRadioButton.h"
#include "lyth/controls/LythTitleBar.h"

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
