#pragma once
// Character sizes of the Panasonic printers' own fonts: a size code from 1
// to 8 gives characters 6 x code dots wide and lines 6 x code dots high.
// The text attribute block carries a width code and a height code.
#include "drivers/common/driver_contract.h"

namespace quillory {
struct PanasonicLink;
}

namespace quillory::panasonic {

inline constexpr int kSizeCodeAtOpen = 2;
// Offsets of the width and height codes in the text attribute block.
inline constexpr int kWidthCodeByte = 7;
inline constexpr int kHeightCodeByte = 8;

int CharacterWidth(int sizeCode);
int LineHeight(int sizeCode);

// The size code for a point size.
int SizeCodeForPoints(int pointSize);

// Applies a point size: size code, width code and height code.
void SetPointSize(PanasonicLink* link, int pointSize);
// Applies a font record given in the printer's own units (fontSizeType
// non-zero): a size, or width and height multipliers.
void SetNativeSize(PanasonicLink* link, const PrnFontEx& font);

} // namespace quillory::panasonic
