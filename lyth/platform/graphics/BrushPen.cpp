/*
 * Each setter returns early on an equal value, so OnChange stays quiet then, while Assign copies
 * all attributes before notifying once, even if none differ.
 */
#include "lyth/platform/graphics/BrushPen.h"

#include <algorithm>

namespace lyth {

void TBrush::Assign(const TPersistent* Source) {
  auto* b = dynamic_cast<const TBrush*>(Source);
  if (!b) return TPersistent::Assign(Source);
  // Only the attributes are copied; the OnChange handler of this brush stays its own.
  color_ = b->color_;
  style_ = b->style_;
  if (OnChange) OnChange(this);
}
void TBrush::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  if (OnChange) OnChange(this);
}
void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  if (OnChange) OnChange(this);
}

void TPen::Assign(const TPersistent* Source) {
  auto* p = dynamic_cast<const TPen*>(Source);
  if (!p) return TPersistent::Assign(Source);
  color_ = p->color_;
  style_ = p->style_;
  width_ = p->width_;
  if (OnChange) OnChange(this);
}
void TPen::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  if (OnChange) OnChange(this);
}
void TPen::SetStyle(TPenStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  if (OnChange) OnChange(this);
}
void TPen::SetWidth(int Value) {
  // Clamping comes before the comparison: SetWidth(0) on a pen of width 1 becomes 1, matches
  // width_ and raises nothing.
  Value = std::max(1, Value);
  if (Value == width_) return;
  width_ = Value;
  if (OnChange) OnChange(this);
}

}  // namespace lyth
