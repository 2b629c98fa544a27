/// @file
/// Bitmaps, fonts, brushes, pens and the canvas that draws with them, with the base types they use.
#pragma once

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/FontStyles.h"
#include "lyth/platform/base/PixelFormat.h"
#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/graphics/BrushPen.h"
#include "lyth/platform/graphics/Canvas.h"
#include "lyth/platform/graphics/Font.h"
