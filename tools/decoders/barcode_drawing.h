#pragma once
// Barcodes drawn for a preview the way a printer's barcode command prints
// them: the symbol is encoded and drawn with zint from the symbology and the
// data the stream carries.
#include "tools/decoders/page_image.h"

#include <string>
#include <string_view>

namespace quillory::decode {

// The barcode types of the driver interface (PrnDrawBarCode's type) as
// symbologies: 0 Code 39; 1, 2, 3, 4 and 6 Code 128; 5 Interleaved 2 of 5;
// 7 UPC-A; 8 UPC-E; 9 EAN-13; 10 EAN-8; 11 Codabar; 14 PDF417; 18 QR Code.
// Returns a zint symbology, or 0 for a type with none.
int SymbologyForBarcodeType(int type);

struct BarcodeDrawing {
  int symbology = 0;     // a zint symbology
  std::string data;      // single-byte text as the stream carries it
  int moduleDots = 2;    // width of the narrowest bar (1 to 8)
  int barHeightDots = 0; // height of the bars (linear symbologies)
  bool showText = false; // the data printed under the bars
};

// Draws the symbol into *out (a page exactly as large as the symbol).
// False with the reason in *problem when the data cannot be encoded.
bool DrawBarcode(const BarcodeDrawing& barcode, PageImage* out, std::string* problem);

}  // namespace quillory::decode
