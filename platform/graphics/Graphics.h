/// @file
/// Bitmaps, fonts, brushes, pens and the canvas that draws with them, with the base types they use.
#pragma once

#include "platform/base/Errors.h"
#include "platform/base/FontStyles.h"
#include "platform/base/PixelFormat.h"
#include "platform/base/PixelView.h"
#include "platform/base/Types.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BrushPen.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
