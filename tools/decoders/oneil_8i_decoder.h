#pragma once
// Reads an O'Neil 8i text-mode stream back into pages.
//
// The printer prints text in its built-in fonts at 60 dots per inch: lines
// of 480 dots, 9 dots high. ESC "!" n selects the print mode: bit 0 Elite
// (5 dots a character) instead of Pica (6 dots), bit 2 condensed (Elite 3,
// Pica 4 dots), bit 5 double width, bit 3 bold, bit 6 italic, bit 7
// underline. CR returns to the start of the line, LF feeds one line, FF
// ends the page, a tab moves on to the next multiple of eight characters;
// text running past the end of a line continues on the next. Also
// understood and recorded: NUL bytes (waking the printer), ESC "@" (reset:
// print mode 0), ESC "O" and the status query ESC "{ST?}".
//
// The preview is drawn at kOneil8iScale preview dots per printer dot, so the
// 60-dpi character cells stay legible. A page is as tall as the lines fed
// on it. Decoding stops at the first byte the printer would not understand;
// the pages printed up to there are kept.
#include "tools/decoders/page_image.h"

#include <string_view>

namespace quillory::decode {

inline constexpr int kOneil8iLineDots = 480;
inline constexpr int kOneil8iLineHeight = 9;
inline constexpr int kOneil8iScale = 3;

// Hands each page to `sink` as it ends when one is given, else keeps them in
// the result's `pages`.
DecodeResult DecodeOneil8i(std::string_view stream, PageSink sink = {});

}  // namespace quillory::decode
