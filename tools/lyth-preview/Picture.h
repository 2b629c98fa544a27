// The picture lyth-preview writes: pixels of a window or the screen, cut to a rectangle, scaled
// up without smoothing, saved as PNG. The pixels are written from where they are; only a zoom
// makes a picture of its own.
#pragma once

#include <string>

#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"

namespace lyth::preview {

// The part of View inside Area (in the view's own pixels), not copied: empty when none is.
TPixelView CutView(const TPixelView& View, const TRect& Area);

// Saves View's pixels as PNG, each as a Zoom x Zoom block (SavePng). The zoomed picture is a
// bitmap: EInvalidGraphic when it would exceed the platform's picture size limit, EPlatformError
// when it does not fit the pixel budget or the file cannot be written.
void SavePicture(const TPixelView& View, int Zoom, const std::string& FileName);

}  // namespace lyth::preview
