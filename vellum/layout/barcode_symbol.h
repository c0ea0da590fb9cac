#pragma once
// Barcodes: one table maps the type texts of the markup to a symbology and
// to the barcode type number the drivers that draw their own barcodes take;
// graphical printers get the symbol as modules, encoded with zint.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::vellum {

struct BarcodeKind {
  const char* name;   // as the markup names it: CODE128, QRCODE, ...
  int zintSymbology;  // zint's symbology number
  int driverType;     // the type number a driver's PrnDrawBarCode takes
  bool matrix;        // a two-dimensional symbol of square modules
};

// Every symbology the renderer knows, in one table.
const std::vector<BarcodeKind>& BarcodeKinds();

// The kind a type text names: a symbology name in any case ("code128",
// "EAN-13" and "EAN13" alike) or a driver type number in decimal that the
// table lists. Null when the text names nothing known.
const BarcodeKind* FindBarcodeKind(std::string_view type);

// The driver type number a type text stands for: the table's number for a
// name, or the decimal number itself (a driver may know more types than the
// table). Empty when the text is neither.
std::optional<int> DriverBarcodeType(std::string_view type);

// A symbol as modules: rows x columns, 1 a dark module. A linear symbol has
// one row, drawn as tall as the barcode is asked to be.
struct BarcodeSymbol {
  int columns = 0;
  int rows = 0;
  bool linear = true;
  std::vector<uint8_t> modules; // row by row
  std::u16string humanText;     // the text printed under a linear symbol
  bool Dark(int column, int row) const { return modules[static_cast<size_t>(row) * columns + column] != 0; }
};

// Encodes the data; null when the data does not fit the symbology (wrong
// characters or length).
std::shared_ptr<const BarcodeSymbol> EncodeBarcode(const BarcodeKind& kind, std::u16string_view data);

} // namespace quillory::vellum
