/// @file
/// Unit LythCaptionRules: what every control showing a caption of its own does with it alike.
#pragma once

#include <string>

#include "lyth/classes/LythClasses.h"

namespace lyth {

/// A caption still showing the control's old name takes the new one; any other text stays.
void CaptionFollowsName(TLythCaption& Caption, const std::string& OldName,
                        const std::string& NewName);

/// Scales the caption's font height by M / D (MulDiv); nothing when M equals D or D is 0.
void ScaleCaptionFont(TLythCaption& Caption, int M, int D);

}  // namespace lyth
