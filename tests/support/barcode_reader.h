#pragma once
// Reads the barcodes on a printed page back with an independent reader
// (zbar), so a test can tell that what the renderer drew scans.
#include "tools/decoders/page_image.h"

#include <string>
#include <vector>

namespace quillory::test {

using BarcodeList = std::vector<std::string>;

// Every barcode zbar finds on the page (or on the part of it between rows
// top and bottom), as "TYPE:data" the way zbarimg prints them, e.g.
// "CODE-128:INV-42", "EAN-13:4006381333931", "QR-Code:hello".
std::vector<std::string> ReadBarcodes(const decode::PageImage& page, int top = 0, int bottom = -1);

} // namespace quillory::test
