#pragma once
// The platform 2D graphics layer: bitmaps, memory drawing contexts, fonts,
// text, lines, rectangles, fills and bitmap copies.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/context.h"
#include "platform/graphics/drawing.h"
#include "platform/graphics/drawing_types.h"
#include "platform/graphics/font.h"
