// Bitmaps, fonts, brushes, pens and the canvas that draws with them.
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BrushPen.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
