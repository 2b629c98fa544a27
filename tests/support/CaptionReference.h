// The plain rendering of a caption's maps, the reference that TLythCustomCaption::UpdateMaps must
// equal byte for byte (tests) and beat (benchmarks).
#pragma once

#include "lyth/classes/LythClasses.h"

namespace lyth::testing {

// Builds a caption's text and shadow maps the plain way: the text drawn in each map's grey into a
// 24-bit picture (at twice the height and halved when anti-aliased), the shadow blurred.
void UpdateCaptionMapsReference(const TLythCustomCaption& Caption, TBitmap* TextMap,
                                TBitmap* ShadowMap);

}  // namespace lyth::testing
