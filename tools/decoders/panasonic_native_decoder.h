#pragma once
// Reads a stream of the Panasonic printers' own command mode back into the
// roll of paper it prints.
//
// How the printer is modelled (203 dots per inch, lines of 384 dots):
// - A text packet ("PU") prints its text on the current line from the
//   horizontal position in its attribute block (tenths of a millimetre), in
//   cells 6 x width code dots wide and 6 x height code dots high. A text
//   ending in the byte 0C leaves the line open; any other text packet ends
//   the line, and the paper moves on by the tallest cell of the line (an
//   empty packet feeds one line of its own height). CR inside a text returns
//   to the line's start, LF ends the line; text running past the end of the
//   line continues on the next.
// - Bitmap line packets ("PD" with 50 bytes) print the dot lines of one
//   bitmap below the text: the line index counts from the bitmap's first
//   line and bit 15 marks its last one, after which the paper has moved past
//   the bitmap.
// - A logo packet ("PG") prints the stored logo at its position (drawn as a
//   labelled box), a barcode ("PB" and "PT") prints the symbol at its x
//   position and y offset, its bars as high as the parameters say; both
//   move the paper on past them.
// The whole stream is one roll: one page as long as the paper fed.
#include "tools/decoders/page_image.h"
#include "tools/decoders/panasonic_decoder.h"
#include "tools/decoders/panasonic_packets.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillory::decode {

inline constexpr int kPanasonicLineDots = 384;

// One text packet as the printer reads it.
struct PanasonicText {
  int xTenths = 0;  // horizontal position, tenths of a millimetre
  int widthCode = 0;
  int heightCode = 0;
  std::string text;  // without the line-continues byte
  bool lineContinues = false;
};

// Reads a text packet's payload (from the "A" on); false with a reason in
// *problem when it is not one.
bool ParsePanasonicText(std::string_view payload, PanasonicText* out, std::string* problem);

struct PanasonicNativeDecodeResult : DecodeResult {
  std::vector<PanasonicText> texts;
  std::vector<PanasonicBarcode> barcodes;  // line: the roll row where the symbol starts
  std::vector<int> logos;                  // logo numbers, in order
  PanasonicPacketList packets;
};

// Dots for a position or size in tenths of a millimetre (1.25 tenths a dot).
int PanasonicTenthsToDots(int tenths);

// Hands the roll to `sink` when one is given, else keeps it in `pages`.
PanasonicNativeDecodeResult DecodePanasonicNative(std::string_view stream, PageSink sink = {});

// True when the stream's packets are those of the native command mode (text,
// logos, or 50-byte bitmap lines) rather than raster pages.
bool IsPanasonicNativeStream(std::string_view stream);

}  // namespace quillory::decode
