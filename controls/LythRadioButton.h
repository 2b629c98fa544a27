// Unit LythRadioButton: a windowless two-state control showing the picture of its state and a
// caption to its right, both blended over what the parent shows beneath it; checking one clears
// the other radio buttons on the same parent.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "classes/LythClasses.h"
#include "platform/controls/Control.h"

namespace lyth {

// A radio button. A click checks it (and raises OnClick also when it was checked already);
// checking it clears every other TLythRadioButton on the same parent first. Every change of a
// map, of the caption, of Checked and of AutoSize (on) re-sizes the control (with AutoSize: the
// current state's map plus the caption), invalidates it and raises OnChange. Radio buttons on
// different parents are independent.
class TLythRadioButton : public TGraphicControl {
 public:
  // Loads the default pictures; a missing one raises the loader's EResNotFound.
  explicit TLythRadioButton(TComponent* AOwner);
  ~TLythRadioButton() override;

  void SetName(const std::string& Value) override;
  void Paint() override;
  // Scales the place and size, and the caption's font height; the pictures are not scaled.
  void ChangeScale(int M, int D) override;
  // The inherited click (TControl::OnClick, unpublished), then the state, then the own OnClick.
  void Click() override;

  // Whether the control takes the size of the current state's picture and the caption.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  // The caption to the right of the picture; owned, never replaced.
  TLythCaption* Caption() const { return caption_.get(); }
  // The state.
  bool Checked() const { return checked_; }
  // True clears the siblings (each re-sized and invalidated) before this control re-sizes.
  void SetChecked(bool Value);
  // The pictures of the two states (colours and coverage); owned, never replaced.
  TLythMap* CheckedMap() const { return checkedMap_.get(); }
  TLythMap* UncheckedMap() const { return uncheckedMap_.get(); }
  // The map of the current state.
  TLythMap* StateMap() const { return checked_ ? checkedMap_.get() : uncheckedMap_.get(); }

  // Clears Checked of every other TLythRadioButton on the same parent; nothing without parent.
  void UncheckSiblings();
  // The reaction to every change of the control's look; Sender is ignored.
  void StateChanged(TObject* Sender);

  // Where Paint draws the current state's map and the caption (its text map's top-left).
  TPoint MapPosition() const;
  TPoint CaptionPosition() const;

  // Raised by StateChanged with the control as sender.
  TNotifyEvent OnChange;
  // The control's own click event, published as OnClick; runs after the state has changed.
  TNotifyEvent OnClick;

  // Resource names of the default pictures: checked colour, checked alpha, unchecked colour,
  // unchecked alpha.
  using TPictureNames = std::array<const char*, 4>;
  static constexpr TPictureNames kDefaultPictures = {
      "LYTHRADIOBUTTONCHECKEDRGB", "LYTHRADIOBUTTONCHECKEDALPHA", "LYTHRADIOBUTTONUNCHECKEDRGB",
      "LYTHRADIOBUTTONUNCHECKEDALPHA"};

 protected:
  // Builds the control with other default pictures.
  TLythRadioButton(TComponent* AOwner, const TPictureNames& Pictures);

 private:
  bool autoSize_ = true;
  std::unique_ptr<TLythMap> uncheckedMap_;
  std::unique_ptr<TLythMap> checkedMap_;
  std::unique_ptr<TLythCaption> caption_;
  bool checked_ = false;
  bool painting_ = false;
};

// Registers TLythRadioButton for form resources (and the classes of LythClasses). Any number of
// calls; the first registers.
void RegisterLythRadioButton();

}  // namespace lyth
