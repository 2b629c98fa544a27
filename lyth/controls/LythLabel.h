/// @file
/// Unit LythLabel: a windowless control showing one shadowed, translucent caption over whatever
/// its parent shows beneath it.
#pragma once

#include <memory>
#include <string>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/framework/Control.h"

namespace lyth {

/// Horizontal place of a caption inside its control.
enum TAlignment : Byte { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
/// Vertical place of a caption inside its control.
enum TTextLayout : Byte { tlTop = 0, tlCenter = 1, tlBottom = 2 };

/// A label: a TLythCaption placed by Alignment and Layout, sized to the caption's extent while
/// AutoSize is on. Every caption change re-sizes (with AutoSize), invalidates and raises OnChange.
/// Painting picks up the parent's pixels into an off-screen bitmap, draws the caption there and
/// copies the result to the screen once.
class TLythLabel : public TGraphicControl {
 public:
  /// A label owned by AOwner with an empty caption, AutoSize on, top left; registers the class.
  explicit TLythLabel(TComponent* AOwner);
  ~TLythLabel() override;

  /// The caption follows the name while its text equals the old name (case-sensitive).
  void SetName(const std::string& Value) override;
  /// Picks up the parent's pixels beneath the label, draws the caption over them at CaptionOrigin
  /// and shows the result at once (see the class).
  void Paint() override;
  /// What a screen reader is told: a label named by its caption's text.
  void GetAccessibleInfo(TAccessibleInfo& Info) const override;
  /// Scales the place and size, and the caption's font height; the pictures are not scaled.
  void ChangeScale(int M, int D) override;

  /// The caption's horizontal place in the label.
  TAlignment Alignment() const { return alignment_; }
  /// Sets Alignment; a change re-sizes, repaints and raises OnChange (CaptionChanged).
  void SetAlignment(TAlignment Value);
  /// Whether the label takes the caption's extent as its size.
  bool AutoSize() const { return autoSize_; }
  /// Stores Value; true re-sizes and repaints (also when it was true already).
  void SetAutoSize(bool Value);
  /// The owned caption; never replaced.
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
  /// The caption's vertical place in the label.
  TTextLayout Layout() const { return layout_; }
  /// Sets Layout; a change re-sizes, repaints and raises OnChange (CaptionChanged).
  void SetLayout(TTextLayout Value);

  /// The reaction to every change of the label's look; Sender is ignored.
  void CaptionChanged(TObject* Sender);

  /// Where Paint puts the caption (the point handed to DrawInside): from Alignment and Layout,
  /// the label's size and the caption's extent. May be negative.
  TPoint CaptionOrigin() const;

  /// Raised after every re-size and invalidation, with the label as sender; published, so that
  /// a form binds it by name.
  TNotifyEvent OnChange;

 private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  std::unique_ptr<TLythCaption> caption_;
  TTextLayout layout_ = tlTop;
  bool painting_ = false;
};

/// Registers TLythLabel, TAlignment and TTextLayout for form resources (and the classes of
/// LythClasses). Any number of calls; the first registers.
void RegisterLythLabel();

}  // namespace lyth
