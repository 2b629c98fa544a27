/// @file
/// Unit LythButton: the alpha image button.
#pragma once

#include <memory>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/framework/Control.h"

namespace lyth {

/// A windowless control showing one picture through its alpha map (ButtonMap) over whatever its
/// parent shows beneath it. It is a button only through the platform's click and mouse events:
/// the picture is the same pressed, released, hovered or disabled. It is a tab stop: while it
/// has the focus, Space and Enter click it, and after a key it shows the focus cue
/// (LythFocusCue.h) over its picture.
///
/// The constructor loads the default picture, the bitmap resources "LythButtonRGB" and
/// "LythButtonAlpha" (56 x 27); a program without them cannot create buttons (the platform's
/// resource error passes out of the constructor).
class TLythButton : public TGraphicControl {
 public:
  /// A button owned by AOwner with the default picture (see the class); registers the class.
  explicit TLythButton(TComponent* AOwner);
  ~TLythButton() override;

  /// Whether the button takes the size of its picture.
  bool AutoSize() const { return autoSize_; }
  /// Stores Value; true re-sizes to the picture and repaints, also when it was true already.
  void SetAutoSize(bool Value);
  /// The picture: its colours (RGBMap) and their coverage (AlphaMap); owned, never replaced.
  TLythMap* ButtonMap() const { return buttonMap_.get(); }
  /// The button shows no text: the framework's caption writer would change nothing
  /// visible, so it is not offered (through a TControl pointer it is the framework's).
  template <typename... T>
  void SetCaption(T&&...) = delete;
  /// Not offered either, for the same reason.
  template <typename... T>
  void SetFont(T&&...) = delete;

  /// Every change of the picture: with AutoSize the size becomes the map's (width first), then
  /// the button repaints and raises OnChange. Sender is ignored.
  void MapChanged(TObject* Sender);
  /// Picks up the parent's pixels beneath the button and blends the map over them at (0, 0).
  void Paint() override;
  /// What a screen reader is told: a push button named by its hint (it shows no text), with the
  /// action "click".
  void GetAccessibleInfo(TAccessibleInfo& Info) const override;
  /// With AutoSize only the place is scaled: the picture, and so the size, is not.
  void ChangeScale(int M, int D) override;
  /// While the button has the focus, Space and Enter click it (LythFocusCue.h).
  void KeyDown(Word& Key, TShiftState Shift) override;

  /// Raised after every reaction to a change of the picture, with the button as sender.
  TNotifyEvent OnChange;

 protected:
  /// True while Paint draws (a Paint that finds it set returns at once).
  bool painting_ = false;

 private:
  bool autoSize_ = false;
  std::unique_ptr<TLythMap> buttonMap_;
};

/// Registers TLythButton and its published properties (once; further calls do nothing). The
/// constructor calls it; a program that reads forms naming the class calls it before reading.
void RegisterLythButton();

}  // namespace lyth
