/*
 * Holds a font's attributes and reports real changes: each setter returns early on an equal value,
 * otherwise stores it before calling Changed, so a handler already reads the new state.
 */
#include "lyth/platform/graphics/Font.h"

#include <cstdint>

#include "lyth/platform/base/Limits.h"

namespace lyth {

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::Assign(const TPersistent* Source) {
  auto* f = dynamic_cast<const TFont*>(Source);
  if (!f) return TPersistent::Assign(Source);
  if (f == this) return;
  // A field missing from this comparison could differ without being copied; OnChange itself is not
  // copied.
  bool same = color_ == f->color_ && height_ == f->height_ && name_ == f->name_ &&
              style_ == f->style_ && charset_ == f->charset_;
  if (same) return;
  color_ = f->color_;
  height_ = f->height_;
  name_ = f->name_;
  style_ = f->style_;
  charset_ = f->charset_;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Changed();
}
void TFont::SetHeight(int Value) {
  if (Value == height_) return;
  height_ = Value;
  Changed();
}
int TFont::Size() const {
  // Widened before negating, since the lowest int has no positive counterpart; the division
  // truncates, so -11 gives 8.
  return int(-std::int64_t(height_) * 72 / 96);
}
// Adding 36, half the divisor, rounds to the nearest pixel for positive sizes: 8 gives -804 / 72,
// so -11.
void TFont::SetSize(int Value) {
  // A size past about 1.6 thousand million points asks for the largest height there is.
  const std::int64_t height = -(std::int64_t(Value) * 96 + 36) / 72;
  SetHeight(ClampToInt(height));
}
void TFont::SetName(const std::string& Value) {
  if (Value == name_) return;
  name_ = Value;
  Changed();
}
void TFont::SetStyle(TFontStyles Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed();
}
void TFont::SetCharset(TFontCharset Value) {
  if (Value == charset_) return;
  charset_ = Value;
  Changed();
}

}  // namespace lyth
