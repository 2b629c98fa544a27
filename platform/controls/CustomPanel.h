// The platform panel: a window filled with its colour inside a bevelled frame.
#pragma once

#include "platform/controls/WinControl.h"

namespace lyth {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// Aligned children are placed inside the border and the bevels: with the defaults (a raised outer
// bevel of width 1, no inner bevel, no border) the client area is inset by 1 pixel on every side.
class TCustomPanel : public TCustomControl {
 public:
  explicit TCustomPanel(TComponent* AOwner);

  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut Value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int Value);
  // Repaint the whole panel whenever its size or position changes.
  bool FullRepaint() const { return fullRepaint_; }
  void SetFullRepaint(bool Value) { fullRepaint_ = Value; }
  // Stored and read back: there is no embedding of other programs' windows to lock.
  bool Locked() const { return locked_; }
  void SetLocked(bool Value) { locked_ = Value; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Fills the colour, draws the bevels and the caption centred.
  void Paint() override;

 protected:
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
