/*
 * Converts automation arguments into the print manager's fixed-size records and writes integer
 * results back into VARIANTs.
 */
#include "pressmarkauto/method_arguments.h"

#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <iterator>

namespace pressmarkauto {

void SetI4(VARIANT* out, LONG value) {
  if (!out) return;
  qyVariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
}

bool MakeImageSpec(BSTR fileName, LONG x, LONG y, LONG width, LONG height, LONG bitDepthScaleMethod, LONG flags,
                   PrnImageSpec* spec) {
  *spec = PrnImageSpec{};
  uint32_t length = qySysStringLen(fileName);
  // A name as long as the array is refused too, because one place must remain for the terminating
  // zero, which the cleared record supplies.
  if (length >= std::size(spec->fileName)) return false;
  spec->size = sizeof(PrnImageSpec);
  std::copy_n(Text(fileName), length, spec->fileName);
  spec->x = x;
  spec->y = y;
  spec->width = width;
  spec->height = height;
  spec->reservedField = 1;
  spec->bitDepthScaleMethod = bitDepthScaleMethod;
  spec->flags = flags;
  return true;
}

PrnFontEx MakeFontEx(BSTR typeface, LONG fontSizeType, LONG fontSize, LONG widthMult, LONG heightMult, LONG bold,
                     LONG italics, LONG underline) {
  PrnFontEx font{};
  // Leaves the last element zero as terminator: with 51 usable characters, a 60-character name
  // gives min(60, 51) = 51 copied. Unlike an over-long file name, this is no error.
  size_t length = std::min<size_t>(qySysStringLen(typeface), std::size(font.typeface) - 1);
  std::copy_n(Text(typeface), length, font.typeface);
  font.fontSizeType = fontSizeType;
  font.fontSize = fontSize;
  font.widthMult = widthMult;
  font.heightMult = heightMult;
  font.bold = bold;
  font.italics = italics;
  font.underline = underline;
  return font;
}

QyBitmap BitmapFromHandle(LONG handle) { return qyBitmapFromHandleNumber(handle); }

} // namespace pressmarkauto
