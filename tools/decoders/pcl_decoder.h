#pragma once
// Reads a PCL raster job back into page bitmaps.
//
// Understood: ESC E (reset; ends a page), ESC*t#R, ESC*r#F, ESC*r#S,
// ESC*r#T, ESC*r#A, ESC*b#M (methods 0, 1 and 2), ESC*b#W, ESC*b#Y,
// ESC*rC / ESC*rB, and PCL's combined form (ESC*r2400s3120T). An ESC * with
// nothing after it (or followed by another ESC) is ignored.
//
// Each page is the raster graphic between two resets: ESC*r#S dots wide and
// ESC*r#T rows tall, rows not sent stay white. The image is the raster area
// only, not the physical sheet with its margins. Decoding is strict so that
// encoder faults show: every row must expand to exactly the declared row
// bytes, rows beyond the declared height, a raster graphic without width or
// height, a second raster graphic on one page, bytes outside a command
// (text) and unknown commands are errors.
#include "tools/decoders/page_image.h"

#include <string_view>

namespace quillory::decode {

// With a sink, each page goes there as soon as it is ejected.
DecodeResult DecodePcl(std::string_view stream, PageSink sink = {});

}  // namespace quillory::decode
