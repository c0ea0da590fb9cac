#pragma once
// A spreadsheet as the renderer prints it: its sheets in order, each with
// its name, the cells that hold something (sorted by row, then column) and
// the range they use. A cell keeps its value and its number format, so it
// shows as the spreadsheet program shows it.
#include "vellum/sheet/number_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillory::vellum {

enum class CellKind : uint8_t {
  kNumber, // number: shown through its format
  kDate,   // number: a date serial, shown through its format or as an ISO date
  kBool,   // number: 0 or 1, shown as FALSE or TRUE
  kText,   // text: shown as it stands
  kNumberText, // text that reads as a number (from a CSV file): shown as it stands, aligned as a number
  kError,  // text: a formula's error value ("#DIV/0!")
};

struct SheetCell {
  int32_t row = 0;
  int32_t column = 0;
  CellKind kind = CellKind::kText;
  uint32_t format = 0; // index into Workbook::formats; 0 is General
  double number = 0;
  uint32_t text = 0;   // index into Workbook::texts
};

struct Sheet {
  std::string name; // UTF-8
  std::vector<SheetCell> cells;
  // The used range: rows and columns from the first to the last that hold
  // a cell; empty when the sheet holds nothing.
  int32_t firstRow = 0;
  int32_t firstColumn = 0;
  int32_t lastRow = -1;
  int32_t lastColumn = -1;

  bool empty() const { return cells.empty(); }
  int32_t rowCount() const { return cells.empty() ? 0 : lastRow - firstRow + 1; }
  int32_t columnCount() const { return cells.empty() ? 0 : lastColumn - firstColumn + 1; }
};

// Where a cell's text goes within its column.
enum class CellAlign { kLeft, kCenter, kRight };

class Workbook {
public:
  std::vector<Sheet> sheets;
  std::vector<std::string> texts;              // UTF-8
  std::vector<std::string> formats{"General"}; // number format codes
  DateOrigin origin;

  // The cell as it shows (UTF-8).
  std::string CellText(const SheetCell& cell) const;
  // Numbers and dates to the right, truth values centred, text to the left.
  static CellAlign Alignment(const SheetCell& cell);
};

// "A", "B", ... "Z", "AA", ... for a 0-based column.
std::string ColumnLetters(int32_t column);

} // namespace quillory::vellum
