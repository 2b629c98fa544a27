/// @file
/// The platform panel: a window filled with its colour inside a bevelled frame.
#pragma once

#include "lyth/platform/framework/WinControl.h"

namespace lyth {

/// A bevel's look: none, sunk in, raised, or a flat space of its width.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

/// Aligned children are placed inside the border and the bevels: with the defaults (a raised outer
/// bevel of width 1, no inner bevel, no border) the client area is inset by 1 pixel on every side.
/// A panel is no tab stop unless set: Tab goes to the controls it holds.
class TCustomPanel : public TCustomControl {
 public:
  /// A panel owned by AOwner with the default bevels (see above).
  explicit TCustomPanel(TComponent* AOwner);

  /// The inner bevel (bvNone unless set).
  TBevelCut BevelInner() const { return bevelInner_; }
  /// Sets the inner bevel; the client area and the look follow.
  void SetBevelInner(TBevelCut Value);
  /// The outer bevel (bvRaised unless set).
  TBevelCut BevelOuter() const { return bevelOuter_; }
  /// Sets the outer bevel; the client area and the look follow.
  void SetBevelOuter(TBevelCut Value);
  /// The width of each bevel in pixels (1 unless set).
  int BevelWidth() const { return bevelWidth_; }
  /// Sets BevelWidth; the client area and the look follow.
  void SetBevelWidth(int Value);
  /// The space between the bevels in pixels (0 unless set).
  int BorderWidth() const { return borderWidth_; }
  /// Sets BorderWidth; the client area and the look follow.
  void SetBorderWidth(int Value);
  /// Repaint the whole panel whenever its size or position changes.
  bool FullRepaint() const { return fullRepaint_; }
  /// Sets FullRepaint.
  void SetFullRepaint(bool Value) { fullRepaint_ = Value; }
  /// Stored and read back: there is no embedding of other programs' windows to lock.
  bool Locked() const { return locked_; }
  /// Sets Locked.
  void SetLocked(bool Value) { locked_ = Value; }

  /// Moves and resizes as TControl::SetBounds does; with FullRepaint a change repaints the whole
  /// panel.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  /// Fills the colour, draws the bevels and the caption centred.
  void Paint() override;

 protected:
  /// Insets Rect by the border and the bevels (see the class).
  void AdjustClientRect(TRect& Rect) override;

 private:
  void FrameChanged();

  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  bool fullRepaint_ = true;
  bool locked_ = false;
};

}  // namespace lyth
