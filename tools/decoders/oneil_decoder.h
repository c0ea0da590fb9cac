#pragma once
// Reads an O'Neil EZ raster stream (4-inch and 2-inch printers) back into
// page bitmaps.
//
// Understood: NUL bytes between commands (the wake-up bytes at the start),
// "A" n (feed n blank lines, inside or outside a graphics block), ESC "B"
// (start a graphics block), "G" followed by (value, count) pairs describing
// exactly one line of lineBytes bytes, ESC "E" (end a graphics block) and
// ESC "EZ{...}" commands LP, BACK:n and AHEAD:n, which are recorded.
//
// The paper is continuous, so a page is the stretch of paper fed from one
// ESC "EZ{BACK:n}" (which the 4-inch printer receives at the start of every
// page) to the next; a stream without BACK commands (the 2-inch printer)
// decodes as a single strip. A page is as tall as the lines actually fed:
// blank lines at its bottom are never sent, so they are not in the image.
// Strictness: a "G" line must describe exactly lineBytes bytes with counts
// of at least 1, "A" 0 is an error, and block commands must pair up.
#include "tools/decoders/page_image.h"

#include <string_view>

namespace quillory::decode {

inline constexpr int kOneil4tLineBytes = 104;
inline constexpr int kOneil2tLineBytes = 48;

// With a sink, each page goes there as soon as the next one starts.
DecodeResult DecodeOneilEz(std::string_view stream, int lineBytes, PageSink sink = {});

}  // namespace quillory::decode
