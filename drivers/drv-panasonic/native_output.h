#pragma once
// What the native driver sends for text, bitmaps and logos: each goes to the
// printer at once as acknowledged packets.
#include "platform/graphics/bitmap.h"

#include <cstdint>
#include <string_view>

namespace quillory {
struct PanasonicLink;
}

namespace quillory::panasonic {

// Prints single-byte text at the current horizontal position, leaving the
// line open, and moves the position on by the text's width (back to 0 once
// it reaches the end of the 384-dot line). A line break (CR, LF or CR LF)
// among the first two characters ends the line there with an empty text
// packet and puts the position back to 0; the text around it is printed
// before and after. Returns the last packet's result as a driver result code.
int PrintText(PanasonicLink* link, std::string_view text);

// Sends the top-left part of a bitmap, at most 384 dots wide, as bitmap line
// packets: a bitmap wider than the line keeps the share of its lines that a
// scaled copy would have ((384 / width) x height lines), cut at the right.
// White lines are skipped except the last. Returns the last packet's result,
// 0 when nothing was sent, PRN_ERR_FAILED when the bitmap cannot be read.
int PrintBitmap(PanasonicLink* link, QyBitmap bitmap);

// A logo stored in the printer, at the current horizontal position.
int PrintLogo(PanasonicLink* link, uint8_t logoNumber);

} // namespace quillory::panasonic
