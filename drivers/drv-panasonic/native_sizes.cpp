/*
 * Maps point sizes and the printer's own sizes to size codes and stores them in the link. The
 * link's size code is what character widths and line heights are computed from, while the two
 * attribute bytes travel to the printer with each text packet, so a change takes effect with the
 * next text.
 */
#include "drivers/drv-panasonic/native_sizes.h"

#include "drivers/common/panasonic_link.h"

namespace quillory::panasonic {

namespace {

void SetCodes(PanasonicLink* link, int sizeCode) {
  link->sizeCode = sizeCode;
  link->textAttributes[kWidthCodeByte] = static_cast<uint8_t>(sizeCode);
  link->textAttributes[kHeightCodeByte] = static_cast<uint8_t>(sizeCode);
}

// A native size without multipliers; 25 lies between the bands of 15 to 24
// and above 25 and is taken with the larger size, as 15 to 24.
int SizeCodeForNativeSize(int nativeSize) {
  // This scale runs backwards: native size 30 gives code 1, while 7 gives code 5.
  if (nativeSize > 25) return 1;
  if (nativeSize >= 15) return 2;
  if (nativeSize >= 10) return 3;
  if (nativeSize >= 8) return 4;
  if (nativeSize == 7) return 5;
  if (nativeSize == 6) return 6;
  return 7;
}

// Multipliers from 1 to 4 count; others are ignored.
bool UsableMultiplier(int multiplier) { return multiplier >= 1 && multiplier <= 4; }

} // namespace

// A code outside 1 to 8 counts as 12 dots, the width of code 2.
int CharacterWidth(int sizeCode) { return sizeCode >= 1 && sizeCode <= 8 ? 6 * sizeCode : 12; }

int LineHeight(int sizeCode) { return 6 * sizeCode; }

int SizeCodeForPoints(int pointSize) {
  // Sizes out of range fall back to code 2 rather than to the largest: 25 points give 5, but 26
  // give 2.
  if (pointSize < 0 || pointSize >= 26) return 2;
  if (pointSize <= 9) return 1;
  if (pointSize <= 13) return 2;
  if (pointSize <= 17) return 3;
  if (pointSize <= 21) return 4;
  return 5;
}

void SetPointSize(PanasonicLink* link, int pointSize) { SetCodes(link, SizeCodeForPoints(pointSize)); }

void SetNativeSize(PanasonicLink* link, const PrnFontEx& font) {
  if (font.widthMult == 0 && font.heightMult == 0) {
    SetCodes(link, SizeCodeForNativeSize(font.fontSize));
    return;
  }
  // Each multiplier is applied on its own, and an unusable one leaves its byte as it was. A width
  // multiplier of 3 gives code 6, hence 36-dot characters.
  if (UsableMultiplier(font.widthMult)) {
    link->sizeCode = 2 * font.widthMult;
    link->textAttributes[kWidthCodeByte] = static_cast<uint8_t>(2 * font.widthMult);
  }
  if (UsableMultiplier(font.heightMult))
    link->textAttributes[kHeightCodeByte] = static_cast<uint8_t>(2 * font.heightMult);
}

} // namespace quillory::panasonic
