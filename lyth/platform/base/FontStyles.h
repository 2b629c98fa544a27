/// @file
/// The styles a font can carry, as a set.
#pragma once

#include "lyth/platform/base/Types.h"

namespace lyth {

/// One style of a font.
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
/// The styles a font carries (none: regular).
using TFontStyles = TSet<TFontStyle>;

}  // namespace lyth
