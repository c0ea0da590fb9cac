#pragma once
// A spreadsheet as the renderer prints it: its sheets in order, each with
// its name, the cells that hold something (sorted by row, then column) and
// the range they use. A cell keeps its value and its number format, so it
// shows as the spreadsheet program shows it.
#include "vellum/sheet/number_format.h"

#include <cstdint>
#include <string>
#include <string_view>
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
  uint32_t look = 0;   // index into Workbook::looks; 0 is the plain look
  bool operator==(const SheetCell&) const = default;
};

// Where a cell's text goes within its column.
enum class CellAlign { kLeft, kCenter, kRight };

// How a cell's text looks, as the file styles it.
struct CellLook {
  bool bold = false;
  bool italic = false;
  double points = 0; // 0: the sheet's own size
  bool aligned = false; // the file aligns the text (else by its kind)
  CellAlign align = CellAlign::kLeft;
  bool wrap = false; // wraps within its column, the row growing
  bool operator==(const CellLook&) const = default;
};

// Rows and columns from first to last, inclusive.
struct CellRange {
  int32_t firstRow = 0;
  int32_t firstColumn = 0;
  int32_t lastRow = 0;
  int32_t lastColumn = 0;
  bool Holds(int32_t row, int32_t column) const {
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
  }
  bool operator==(const CellRange&) const = default;
};

// The order a sheet's pages print in when it is wider and longer than a page.
enum class PageOrder { kDownThenAcross, kAcrossThenDown };

// How the file says a sheet prints: column widths, what is hidden, merged
// cells, the rows and columns repeated on every page.
struct SheetLayoutInfo {
  std::vector<double> columnWidths; // points, by column; 0 or past the end: as wide as its cells
  std::vector<int32_t> hiddenColumns; // sorted
  std::vector<int32_t> hiddenRows;    // sorted
  std::vector<CellRange> merges;      // each shows its first cell across the whole range
  int32_t titleRowFirst = -1, titleRowLast = -1;       // -1: none
  int32_t titleColumnFirst = -1, titleColumnLast = -1; // -1: none
  PageOrder pageOrder = PageOrder::kDownThenAcross;
  bool fitToWidth = false; // scaled down so the columns fit the page width
  bool hasPrintArea = false; // only the print area prints
  CellRange printArea;

  double ColumnWidth(int32_t column) const {
    return column >= 0 && static_cast<size_t>(column) < columnWidths.size() ? columnWidths[static_cast<size_t>(column)] : 0;
  }
  bool operator==(const SheetLayoutInfo&) const = default;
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
  SheetLayoutInfo layout;

  bool empty() const { return cells.empty(); }
  // Sets the used range from the cells (sorted by row).
  void FindUsedRange();
  int32_t rowCount() const { return cells.empty() ? 0 : lastRow - firstRow + 1; }
  int32_t columnCount() const { return cells.empty() ? 0 : lastColumn - firstColumn + 1; }
  bool operator==(const Sheet&) const = default;
};

class Workbook {
public:
  std::vector<Sheet> sheets;
  std::vector<std::string> texts;              // UTF-8
  std::vector<std::string> formats{"General"}; // number format codes
  std::vector<CellLook> looks{CellLook{}};
  DateOrigin origin;

  // The cell as it shows (UTF-8).
  std::string CellText(const SheetCell& cell) const;
  const CellLook& Look(const SheetCell& cell) const { return cell.look < looks.size() ? looks[cell.look] : looks[0]; }
  // As the file aligns it; else numbers and dates to the right, truth
  // values centred, text to the left.
  CellAlign Alignment(const SheetCell& cell) const;
  // By the cell's kind alone.
  static CellAlign KindAlignment(const SheetCell& cell);
  bool operator==(const Workbook&) const = default;
};

// A range of cells in either notation a file writes: "Sheet1!$A$1:$B$2"
// or "$Sheet1.$A$1:.$B$2", the sheet part optional and possibly quoted; a
// whole row ("$1:$2") or column ("$A:$B") spans the sheet. False when the
// text is not a range.
bool ParseCellRange(std::string_view text, CellRange* range);

// "A", "B", ... "Z", "AA", ... for a 0-based column.
std::string ColumnLetters(int32_t column);

} // namespace quillory::vellum
