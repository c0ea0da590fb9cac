#pragma once
// Memory drawing contexts.
//
// A context draws into the bitmap selected into it; a context without a
// bitmap draws nowhere (every drawing call succeeds and changes nothing).
// Drawing state is fixed: a black pen one dot wide, a white brush for the
// inside of rectangles, black text on an opaque white background. Only the
// bitmap and the font are selected.
//
// The "screen" a context is compatible with is a 96 dots-per-inch display of
// 24 bits per dot.
#include "platform/export.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"

typedef struct QyContextObject* QyDC;

#define QY_SCREEN_DPI 96
#define QY_SCREEN_BITS_PER_PIXEL 24

// A new memory context compatible with `reference` (null: the screen). It
// starts with no bitmap and with the stock font selected. Null when the
// memory cannot be had.
QY_EXPORT QyDC qyCreateCompatibleDC(QyDC reference);
// Deletes the context; the bitmap and font selected into it are not deleted.
QY_EXPORT void qyDeleteDC(QyDC dc);

// Selects a bitmap (null deselects) and returns the one selected before
// (null when there was none or dc is null).
QY_EXPORT QyBitmap qySelectBitmap(QyDC dc, QyBitmap bitmap);
// Selects a font and returns the one selected before, so the context's
// initial (stock) font can be put back before a font is deleted. A null font
// leaves the context without a font (text then neither draws nor measures).
QY_EXPORT QyFont qySelectFont(QyDC dc, QyFont font);
QY_EXPORT QyBitmap qyGetSelectedBitmap(QyDC dc);
QY_EXPORT QyFont qyGetSelectedFont(QyDC dc);
