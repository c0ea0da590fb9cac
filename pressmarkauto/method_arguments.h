#pragma once
// Turning a method's automation arguments into what the print manager takes,
// for both classes.
#include "drivers/common/driver_contract.h"
#include "platform/com/com_types.h"
#include "pressmark/pressmark.h"

namespace pressmarkauto {

// A BSTR as the print manager's text: a null BSTR is the empty text.
inline const WCHAR* Text(BSTR text) { return text ? text : u""; }

// Booleans reach the print manager as 0 or 1.
inline int Flag(LONG value) { return value != 0 ? 1 : 0; }

// Stores a VT_I4 in an out-parameter (nothing when the caller passed none).
void SetI4(VARIANT* out, LONG value);

// The image description of PrintImage. False when the file name does not fit
// the record, so no other file is printed in its place.
bool MakeImageSpec(BSTR fileName, LONG x, LONG y, LONG width, LONG height, LONG bitDepthScaleMethod, LONG flags,
                   PrnImageSpec* spec);

// The extended font record of SetFontEx; a longer face name is cut to the
// record's 51 characters.
PrnFontEx MakeFontEx(BSTR typeface, LONG fontSizeType, LONG fontSize, LONG widthMult, LONG heightMult, LONG bold,
                     LONG italics, LONG underline);

// The live bitmap a handle number names, or null.
QyBitmap BitmapFromHandle(LONG handle);

} // namespace pressmarkauto
