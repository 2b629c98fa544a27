/// @file
/// Unit LythStateControl: what the check box and the radio button share — a windowless two-state
/// control showing the picture of its state and a caption to its right, both blended over what
/// the parent shows beneath it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Control.h"

namespace lyth {

/// A two-state control. Every change of a map, of the caption, of Checked and of AutoSize (on)
/// re-sizes the control (with AutoSize: the current state's map plus the caption), invalidates it
/// and raises OnChange. What a click does to the state, and what a change of Checked does besides,
/// the subclass says. The control is a tab stop; after a key it shows the focus cue
/// (LythFocusCue.h) while it has the focus.
class TLythStateControl : public TGraphicControl {
 public:
  /// Resource names of the default pictures: checked colour, checked alpha, unchecked colour,
  /// unchecked alpha.
  using TPictureNames = std::array<const char*, 4>;

  ~TLythStateControl() override;

  /// The caption follows the name while its text equals the old name (case-sensitive).
  void SetName(const std::string& Value) override;
  /// Picks up the parent's pixels beneath the control, then blends the current state's map at
  /// MapPosition and the caption at CaptionPosition over them.
  void Paint() override;
  /// What a screen reader is told: named by its caption's text, checkable, and checked while
  /// Checked.
  void GetAccessibleInfo(TAccessibleInfo& Info) const override;
  /// Scales the place and size, and the caption's font height; the pictures are not scaled.
  void ChangeScale(int M, int D) override;
  /// The inherited click (TControl::OnClick, unpublished), then the state (ClickState), then the
  /// own OnClick.
  void Click() override;
  /// While the control has the focus, Space clicks it (LythFocusCue.h).
  void KeyDown(Word& Key, TShiftState Shift) override;
  /// The mnemonic of the caption's text (AcceleratorOf).
  char Accelerator() const override;

  /// Whether the control takes the size of the current state's picture and the caption.
  bool AutoSize() const { return autoSize_; }
  /// Stores Value; true re-sizes and repaints (StateChanged), also when it was true already.
  void SetAutoSize(bool Value);
  /// The caption to the right of the picture; owned, never replaced.
  TLythCaption* Caption() const { return caption_.get(); }
  /// Sets the caption's Text: the framework's text of this control is what it draws (also when
  /// the framework writes it, as an action's Caption does). Through a TControl pointer, Caption()
  /// still reads the framework's own string, which nothing draws.
  void SetCaption(const std::string& Value) override;
  /// The caption's font, what the control draws with (through a TControl pointer: the
  /// framework's, which nothing draws).
  TFont* Font() const { return caption_->Font(); }
  /// Copies Value into the caption's font.
  void SetFont(const TFont* Value) { caption_->SetFont(Value); }
  /// The state; a change runs CheckedChanged, then re-sizes, invalidates and raises OnChange.
  bool Checked() const { return checked_; }
  /// Sets Checked (see above).
  void SetChecked(bool Value);
  /// The pictures of the two states (colours and coverage); owned, never replaced.
  TLythMap* CheckedMap() const { return checkedMap_.get(); }
  /// The picture of the unchecked state; owned, never replaced.
  TLythMap* UncheckedMap() const { return uncheckedMap_.get(); }
  /// The map of the current state.
  TLythMap* StateMap() const { return checked_ ? checkedMap_.get() : uncheckedMap_.get(); }

  /// The reaction to every change of the control's look; Sender is ignored.
  void StateChanged(TObject* Sender);

  /// Where Paint draws the current state's map and the caption (its text map's top-left).
  TPoint MapPosition() const;
  /// The caption's place (see MapPosition).
  TPoint CaptionPosition() const;

  /// Raised by StateChanged with the control as sender; published, so that a form binds it by
  /// name.
  TNotifyEvent OnChange;
  /// The control's own click event, published as OnClick; runs after the state has changed.
  TNotifyEvent OnClick;

 protected:
  /// Runs Register (the subclass's class registration), then loads Pictures; a missing one raises
  /// the loader's EResNotFound out of the constructor, and the members built so far are freed
  /// with the control.
  TLythStateControl(TComponent* AOwner, const TPictureNames& Pictures, void (*Register)());

  /// What a click does to the state.
  virtual void ClickState() = 0;
  /// Runs when Checked has just taken Value, before the control re-sizes; nothing by default.
  virtual void CheckedChanged(bool Value);

 private:
  bool autoSize_ = true;
  std::unique_ptr<TLythMap> uncheckedMap_;
  std::unique_ptr<TLythMap> checkedMap_;
  std::unique_ptr<TLythCaption> caption_;
  bool checked_ = false;
  bool painting_ = false;
};

/// The properties every two-state control publishes, in their order: AutoSize, Caption, Checked,
/// CheckedMap, UncheckedMap, OnClick, OnChange.
template <typename T>
TClassBuilder<T> PublishStateProperties(TClassBuilder<T> Builder) {
  static_assert(std::is_base_of_v<TLythStateControl, T>);
  Builder.Property("AutoSize", &TLythStateControl::AutoSize, &TLythStateControl::SetAutoSize)
      .Property("Caption", &TLythStateControl::Caption)
      .Property("Checked", &TLythStateControl::Checked, &TLythStateControl::SetChecked)
      .Property("CheckedMap", &TLythStateControl::CheckedMap)
      .Property("UncheckedMap", &TLythStateControl::UncheckedMap)
      .Property("OnClick", &TLythStateControl::OnClick)
      .Property("OnChange", &TLythStateControl::OnChange);
  return Builder;
}

}  // namespace lyth
