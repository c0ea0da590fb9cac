#pragma once
// Reads a Paxar HandiPrint 6017 command stream back into label pages.
//
// The printer prints at 203 dots per inch on continuous label stock, lines
// of 568 dots. Text is printed in one of five built-in fonts chosen with
// ESC "k" and a digit: 1 16 dots a character, 2 12 (bold), 3 10, 4 9 (bold),
// 5 8; every font is 21 dots high. CR returns to the start of the line, LF
// feeds one line, FF ends the label. ESC "V" 01 00 and 72 bytes print one
// dot row of 576 dots (most significant bit leftmost). ESC "L" "g" and a
// digit prints the logo stored under that digit (drawn as a labelled box).
// ESC "Z" (text under the bars) or "z", the symbology digit, the data length
// and the bar height in dots, then the data, print a barcode: digit 1 Code
// 39, 2 Code 128, 3 Interleaved 2 of 5, 4 UPC-A, UPC-E, EAN-13 or EAN-8 (by
// the data's length), 5 Codabar. CAN and ESC "P#" are recorded. Decoding
// stops at the first command the printer would not understand; the labels
// printed up to there are kept.
#include "tools/decoders/page_image.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillory::decode {

inline constexpr int kPaxarDotsPerRow = 576;
inline constexpr int kPaxarLineDots = 568;
inline constexpr int kPaxarLineHeight = 21;
// The box that stands for a stored logo.
inline constexpr int kLogoBoxWidth = 160;
inline constexpr int kLogoBoxHeight = 48;

struct PaxarBarcode {
  int page = 0;
  int top = 0;  // first row of the symbol on the page
  char digit = 0;
  bool textVisible = false;
  int barHeight = 0;
  std::string data;
};

struct PaxarDecodeResult : DecodeResult {
  std::vector<PaxarBarcode> barcodes;
};

// Hands each page to `sink` as it ends when one is given, else keeps them in
// the result's `pages`.
PaxarDecodeResult DecodePaxar(std::string_view stream, PageSink sink = {});

}  // namespace quillory::decode
