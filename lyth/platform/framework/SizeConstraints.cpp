/*
 * Keeps four size limits; the setters share Set, which ignores a value equal to the stored one.
 */
#include "lyth/platform/framework/SizeConstraints.h"

#include <algorithm>

namespace lyth {

// With a minimum width of 100, a maximum of 60 is stored as 100; raising the minimum to 150 then
// lifts the maximum to 150. A maximum of 0 stays 0.
void TSizeConstraints::Set(int& Field, int Value) {
  Value = std::max(0, Value);
  if (Field == Value) return;
  Field = Value;
  // A maximum below its minimum would leave no size: the maximum gives way.
  if (maxWidth_ > 0 && maxWidth_ < minWidth_) maxWidth_ = minWidth_;
  if (maxHeight_ > 0 && maxHeight_ < minHeight_) maxHeight_ = minHeight_;
  if (OnChange) OnChange(this);
}

void TSizeConstraints::SetMaxHeight(int Value) {
  Set(maxHeight_, Value);
}
void TSizeConstraints::SetMaxWidth(int Value) {
  Set(maxWidth_, Value);
}
void TSizeConstraints::SetMinHeight(int Value) {
  Set(minHeight_, Value);
}
void TSizeConstraints::SetMinWidth(int Value) {
  Set(minWidth_, Value);
}

void TSizeConstraints::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TSizeConstraints*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  // The fields are copied directly so that OnChange comes once, with all four in place.
  maxHeight_ = other->maxHeight_;
  maxWidth_ = other->maxWidth_;
  minHeight_ = other->minHeight_;
  minWidth_ = other->minWidth_;
  if (OnChange) OnChange(this);
}

}  // namespace lyth
