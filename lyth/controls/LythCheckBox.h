/// @file
/// Unit LythCheckBox: a windowless two-state control showing the picture of its state and a
/// caption to its right, both blended over what the parent shows beneath it.
#pragma once

#include "lyth/controls/LythStateControl.h"

namespace lyth {

/// A check box. A click toggles Checked; every change of a map, of the caption, of Checked and of
/// AutoSize (on) re-sizes the control (with AutoSize: the current state's map plus the caption),
/// invalidates it and raises OnChange.
class TLythCheckBox : public TLythStateControl {
 public:
  /// Loads the default pictures; a missing one raises the loader's EResNotFound.
  explicit TLythCheckBox(TComponent* AOwner);

  /// The bitmap resources of the default pictures (in TPictureNames order).
  static constexpr TPictureNames kDefaultPictures = {
      "LYTHCHECKBOXCHECKEDRGB", "LYTHCHECKBOXCHECKEDALPHA", "LYTHCHECKBOXUNCHECKEDRGB",
      "LYTHCHECKBOXUNCHECKEDALPHA"};

  /// What a screen reader is told: a check box (see TLythStateControl) with the action "toggle".
  void GetAccessibleInfo(TAccessibleInfo& Info) const override;

 protected:
  /// Builds the control with other default pictures.
  TLythCheckBox(TComponent* AOwner, const TPictureNames& Pictures);

  /// Toggles Checked.
  void ClickState() override;
};

/// Registers TLythCheckBox for form resources (and the classes of LythClasses). Any number of
/// calls; the first registers.
void RegisterLythCheckBox();

}  // namespace lyth
