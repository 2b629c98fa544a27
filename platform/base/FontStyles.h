// The styles a font can carry, as a set.
#pragma once

#include "platform/base/Types.h"

namespace lyth {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

}  // namespace lyth
