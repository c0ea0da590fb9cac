#pragma once
// Reads a Star raster-mode stream back into page bitmaps.
//
// Understood: ESC RS "m" n, ESC BEL n1 n2, ESC RS "C" n, ESC "*rR",
// ESC "*rA", ESC "*rB", ESC "*r" Q/T/F/E/P/Y followed by decimal digits and
// NUL, NUL bytes between commands, "b" nL nH followed by that many line
// bytes, and ESC FF EOT / ESC FF NUL (end of page). Settings are recorded in
// the result's commands.
//
// The paper is one roll: every line and every ESC "*rY" skip moves it on,
// and a skip sent on one page may feed the blank bottom of the page before
// (the printer only learns of blank lines when ink follows). So pages are cut
// from the roll in one of two ways:
// - pageLines > 0 (the canvas height the job was drawn on): page k is roll
//   lines k * pageLines up to (k + 1) * pageLines, which gives back exactly
//   the drawn pages; a page whose ink lands outside its stretch is an error;
// - pageLines == 0: page k is the paper fed between its header and its
//   ESC FF, which starts with any blank lines carried over from the page
//   before and lacks its own blank bottom.
// All lines must have the same width; lines are allowed only in raster mode.
#include "tools/decoders/page_image.h"

#include <string_view>

namespace quillory::decode {

// With a sink, each page goes there as soon as it ends (pages before the
// first raster line wait for it, as the line width makes the page width).
DecodeResult DecodeStarRaster(std::string_view stream, int pageLines = 0, PageSink sink = {});

}  // namespace quillory::decode
