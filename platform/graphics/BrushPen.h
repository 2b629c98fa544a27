// Fill and line attributes: the brush and the pen with their styles.
#pragma once

#include "platform/base/Persistent.h"
#include "platform/base/Types.h"

namespace lyth {

// Under bsClear the canvas skips its fills: FillRect returns at once and TextOut leaves the cell
// behind the glyphs alone.
enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TPersistent {
 public:
  void Assign(const TPersistent* Source) override;
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle Value);
  TNotifyEvent OnChange;

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

enum TPenStyle { psSolid, psClear };

class TPen : public TPersistent {
 public:
  void Assign(const TPersistent* Source) override;
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle Value);
  int Width() const { return width_; }
  void SetWidth(int Value);
  // Not copied by Assign, so the target keeps its own handler.
  TNotifyEvent OnChange;

 private:
  TColor color_ = clBlack;
  TPenStyle style_ = psSolid;
  // At least 1: SetWidth raises smaller values, and Assign copies from a pen under the same rule.
  int width_ = 1;
};

}  // namespace lyth
