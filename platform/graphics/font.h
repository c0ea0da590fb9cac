#pragma once
// Fonts: a face name and a size, rendered one bit per dot with FreeType and
// matched to an installed face with fontconfig, once per face name and style
// (the answers are kept in the device root for the next process). A face
// that no installed font matches falls back to the default sans-serif face,
// so text always draws.
// Bold and italic use the matching style of the face and are synthesised
// (emboldened outline, slanted outline) when the face has no such style.
#include "platform/export.h"
#include "platform/types.h"
#include <stdint.h>

typedef struct QyFontObject* QyFont;

#define QY_FACE_NAME_LENGTH 32
#define QY_FW_NORMAL 400
#define QY_FW_BOLD 700

// A font description.
typedef struct QyLogFont {
  // Negative: the em height in dots (character height without internal
  // leading). Positive: the cell height (ascent + descent). 0: a default
  // size of 16 dots em height.
  int32_t height;
  int32_t weight;   // 400 normal, 700 bold; 600 and above is bold
  uint8_t italic;   // non-zero: italic
  uint8_t underline;
  WCHAR faceName[QY_FACE_NAME_LENGTH]; // NUL-terminated; longer names are cut
} QyLogFont;

// The height field for a size in tenths of a point on the 96-dpi screen:
// -(tenths * 96 / 720), rounded half away from zero.
QY_EXPORT int32_t qyFontHeightForTenths(int tenths);

// Creates a font from a description; null only when no face at all can be
// loaded or the memory cannot be had.
QY_EXPORT QyFont qyCreateFont(const QyLogFont* description);
// Copies the font's full description (as it was created); 0, or -1 for a
// null argument.
QY_EXPORT int qyGetFontDescription(QyFont font, QyLogFont* description);
// Deletes a font. The stock font is never deleted.
QY_EXPORT void qyDeleteFont(QyFont font);
// The font every context starts with (default sans-serif face, em height
// 16 dots). Its face is found when it is first used; measuring and drawing
// with it fail when no face can be loaded.
QY_EXPORT QyFont qyGetStockFont(void);

// Line metrics in dots: ascent above and descent below the baseline.
QY_EXPORT int qyGetFontMetrics(QyFont font, int32_t* ascent, int32_t* descent);

// Statistics: how many distinct glyphs this font has taken from its face
// since it was created. Fonts of the same face file, size and style share one
// face and its glyphs for the whole process: each glyph is rendered once and
// then served from that cache, so drawing the same text again does not
// change the count.
QY_EXPORT int64_t qyGetFontRenderCount(QyFont font);
