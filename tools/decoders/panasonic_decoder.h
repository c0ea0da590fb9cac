#pragma once
// Reads the raster pages of a Panasonic packet stream back into bitmaps and
// the barcodes sent between them back into their type and text.
//
// How the printer is modelled:
// - A page is made of blocks. A line packet ("PD", 20 lines of 48 bytes)
//   carries a line index telling where its first line goes within the
//   current block; its 20 lines are OR-combined into the block there (a blank
//   packet that repeats an earlier index therefore changes nothing). Bit 15
//   of the index closes the block.
// - A closed block followed by a barcode parameter packet ("PB") and its data
//   packet ("PT") is followed by that barcode, and the page goes on with a
//   new block counted from 0. A closed block followed by anything else ends
//   the page. A barcode on a page's very last line therefore runs into the
//   next page unless the page's shape says where the page ends.
// - The protocol does not say how many blank lines end a block, so the
//   vertical layout needs to know the page's shape: given the canvas lines of
//   the page and the canvas line of each barcode (PrnDrawBarCode's y), block k
//   covers the lines after barcode k - 1 up to barcode k's line (the last
//   block up to the end of the page), which gives back exactly the drawn page;
//   ink that a block carries beyond its stretch is an error. Without a shape
//   a block is as tall as the packets it received reach.
// - Only the packets the printer would act on count: resends and packets
//   with a bad CRC are skipped (the bad CRC is still reported).
#include "tools/decoders/page_image.h"
#include "tools/decoders/panasonic_packets.h"

#include <span>
#include <string_view>
#include <vector>

namespace quillory::decode {

struct PanasonicPageShape {
  int lines = 0;                  // canvas lines of the page (0: as far as the packets reach)
  std::vector<int> barcodeLines;  // canvas line of each barcode, in the order sent
};

struct PanasonicBarcode {
  int page = 0;
  int line = 0;       // the page line the barcode follows
  int type = 0;       // barcode type as PrnDrawBarCode takes it
  std::string text;   // the data, back in single-byte text
  int symbology = 0;  // parameter byte 5
  int x = 0, y = 0, height = 0;  // tenths of a millimetre, as sent
  int narrowCode = 0, wideCode = 0;
  bool textVisible = false;
  int dataLengthByte = 0;
};

struct PanasonicDecodeResult : DecodeResult {
  std::vector<PanasonicBarcode> barcodes;
  PanasonicPacketList packets;  // every packet of the stream, as listed
};

// shapes[i] describes page i; pages past the end of the list use the last
// entry; an empty list decodes every page without a shape. With a sink, each
// page goes there as soon as it ends.
PanasonicDecodeResult DecodePanasonic(std::string_view stream, std::span<const PanasonicPageShape> shapes = {},
                                      PageSink sink = {});

// Decodes one barcode from its parameter and data payloads; false with a
// reason in *problem when they do not fit together.
bool DecodePanasonicBarcode(std::string_view parameters, std::string_view data, PanasonicBarcode* out,
                            std::string* problem);

}  // namespace quillory::decode
