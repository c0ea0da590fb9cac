#pragma once
// Reads a Canon i70 raster stream back into page bitmaps.
//
// Understood: ESC [ K nL nH and n bytes (printer set-up), and the extended
// commands ESC ( c nL nH followed by n parameter bytes: "d" (raster
// resolution, big-endian), "b" (raster graphics on with 1, off with 0), "A"
// (one raster line: the colour plane, only "K" black, then the line in
// PackBits; a carriage return 0D follows it) and "e" (advance the given
// number of raster lines, big-endian); and FF 0C (print and eject the page).
//
// A page is as many dots wide as its lines expand to (every line of a page
// the same) and reaches down to its last line or advance; lines not sent
// stay white. Decoding is strict so that encoder faults show: a line outside
// raster graphics, a line without its carriage return, two lines on one raster
// line, lines of different lengths and unknown commands are errors.
#include "tools/decoders/page_image.h"

#include <string_view>

namespace quillory::decode {

// With a sink, each page goes there as soon as it is ejected.
DecodeResult DecodeCanon(std::string_view stream, PageSink sink = {});

}  // namespace quillory::decode
