/// @file
/// Unit LythRadioButton: a windowless two-state control showing the picture of its state and a
/// caption to its right, both blended over what the parent shows beneath it; checking one clears
/// the other radio buttons on the same parent.
#pragma once

#include "lyth/controls/LythStateControl.h"

namespace lyth {

/// A radio button. A click checks it (and raises OnClick also when it was checked already);
/// checking it clears every other TLythRadioButton on the same parent first. Every change of a
/// map, of the caption, of Checked and of AutoSize (on) re-sizes the control (with AutoSize: the
/// current state's map plus the caption), invalidates it and raises OnChange. Radio buttons on
/// different parents are independent.
class TLythRadioButton : public TLythStateControl {
 public:
  /// Loads the default pictures; a missing one raises the loader's EResNotFound.
  explicit TLythRadioButton(TComponent* AOwner);

  /// Clears Checked of every other TLythRadioButton on the same parent; nothing without parent.
  void UncheckSiblings();

  /// The radio buttons on one parent are one tab stop: the checked one, or the first that can
  /// take the focus while none is checked (and the focused one while it has the focus).
  bool IsTabStop() const override;
  /// Space clicks the focused radio button; the arrow keys give the focus to the next (Down,
  /// Right) or previous (Up, Left) radio button on the same parent that can take it, around the
  /// end, and click it, as a click on it would.
  void KeyDown(Word& Key, TShiftState Shift) override;
  /// What a screen reader is told: a radio button (see TLythStateControl) with the action
  /// "click".
  void GetAccessibleInfo(TAccessibleInfo& Info) const override;

  /// The bitmap resources of the default pictures (in TPictureNames order).
  static constexpr TPictureNames kDefaultPictures = {
      "LYTHRADIOBUTTONCHECKEDRGB", "LYTHRADIOBUTTONCHECKEDALPHA", "LYTHRADIOBUTTONUNCHECKEDRGB",
      "LYTHRADIOBUTTONUNCHECKEDALPHA"};

 protected:
  /// Builds the control with other default pictures.
  TLythRadioButton(TComponent* AOwner, const TPictureNames& Pictures);

  /// Checks the control.
  void ClickState() override;
  /// True clears the siblings (each re-sized and invalidated) before this control re-sizes.
  void CheckedChanged(bool Value) override;
};

/// Registers TLythRadioButton for form resources (and the classes of LythClasses). Any number of
/// calls; the first registers.
void RegisterLythRadioButton();

}  // namespace lyth
