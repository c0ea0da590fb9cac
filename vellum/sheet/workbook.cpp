/*
 * Turns stored cells into what is shown, and cell references into numbers and back. A cell carries
 * indexes into the workbook's tables; a text index past the end gives an empty text and a format
 * index past the end gives entry 0, so formats must keep its first entry. Range parsing reads each
 * end on its own, with -1 for a missing row or column, and then widens what is missing to the
 * whole sheet.
 */
#include "vellum/sheet/workbook.h"

#include "vellum/sheet/load_limits.h"

#include <algorithm>
#include <utility>

namespace quillory::vellum {

std::string Workbook::CellText(const SheetCell& cell) const {
  switch (cell.kind) {
  case CellKind::kText:
  case CellKind::kNumberText:
  case CellKind::kError: return cell.text < texts.size() ? texts[cell.text] : std::string();
  case CellKind::kBool: return cell.number != 0 ? "TRUE" : "FALSE";
  case CellKind::kDate: {
    const std::string& code = cell.format < formats.size() ? formats[cell.format] : formats[0];
    // A date cell whose format is no date format shows as an ISO date instead of its serial
    // number.
    return IsDateFormat(code) ? FormatNumber(cell.number, code, origin) : IsoDateTime(cell.number, origin);
  }
  case CellKind::kNumber: break;
  }
  return FormatNumber(cell.number, cell.format < formats.size() ? formats[cell.format] : formats[0], origin);
}

CellAlign Workbook::Alignment(const SheetCell& cell) const {
  const CellLook& look = Look(cell);
  return look.aligned ? look.align : KindAlignment(cell);
}

CellAlign Workbook::KindAlignment(const SheetCell& cell) {
  switch (cell.kind) {
  case CellKind::kNumber:
  case CellKind::kNumberText:
  case CellKind::kDate: return CellAlign::kRight;
  case CellKind::kBool:
  case CellKind::kError: return CellAlign::kCenter;
  case CellKind::kText: break;
  }
  return CellAlign::kLeft;
}

void Sheet::FindUsedRange() {
  // Rows come from the first and last cell alone, so the cells must be sorted by row; columns need
  // the full walk.
  if (cells.empty()) return;
  firstRow = cells.front().row;
  lastRow = cells.back().row;
  firstColumn = lastColumn = cells.front().column;
  for (const SheetCell& c : cells) {
    firstColumn = std::min(firstColumn, c.column);
    lastColumn = std::max(lastColumn, c.column);
  }
}

namespace {

// One end of a range: its column and row, each -1 when not given.
bool ParseCellEnd(std::string_view text, int32_t* row, int32_t* column) {
  // A quoted sheet name may hold '.' or '!', so separators count outside quotes alone, and the
  // last one marks where the cell starts. A doubled quote flips the state twice and leaves it as
  // it was.
  bool quoted = false;
  size_t cellAt = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (!quoted && (text[i] == '!' || text[i] == '.')) cellAt = i + 1;
  }
  text.remove_prefix(cellAt);
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  int64_t c = 0;
  const size_t lettersAt = i;
  // Base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28, stored as column 27. A fourth letter, or an
  // eighth digit below, is left unread, and the end is then refused.
  while (i < text.size() && i - lettersAt < 3 && ((text[i] | 0x20) >= 'a' && (text[i] | 0x20) <= 'z'))
    c = c * 26 + ((text[i++] | 0x20) - 'a' + 1);
  const bool hasColumn = i > lettersAt;
  if (i < text.size() && text[i] == '$') ++i;
  int64_t r = 0;
  const size_t digitsAt = i;
  while (i < text.size() && i - digitsAt < 7 && text[i] >= '0' && text[i] <= '9') r = r * 10 + (text[i++] - '0');
  const bool hasRow = i > digitsAt;
  if (i != text.size() || (!hasColumn && !hasRow) || (hasColumn && c == 0) || (hasRow && r == 0)) return false;
  *column = hasColumn ? static_cast<int32_t>(c - 1) : -1;
  *row = hasRow ? static_cast<int32_t>(r - 1) : -1;
  return true;
}

} // namespace

bool ParseCellRange(std::string_view text, CellRange* range) {
  bool quoted = false;
  size_t colon = std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (!quoted && text[i] == ':') {
      colon = i;
      break;
    }
  }
  int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
  if (!ParseCellEnd(text.substr(0, colon), &firstRow, &firstColumn)) return false;
  if (colon == std::string_view::npos) {
    lastRow = firstRow;
    lastColumn = firstColumn;
  } else if (!ParseCellEnd(text.substr(colon + 1), &lastRow, &lastColumn)) {
    return false;
  }
  // Both ends must leave out the same part, so "A:B2" is refused.
  if ((firstRow < 0) != (lastRow < 0) || (firstColumn < 0) != (lastColumn < 0)) return false;
  // Ends given the other way round name the same cells.
  if (firstRow > lastRow) std::swap(firstRow, lastRow);
  if (firstColumn > lastColumn) std::swap(firstColumn, lastColumn);
  // "$1:$2" arrives as rows 0 to 1 with both columns -1, and leaves with columns 0 to
  // kMaxSheetColumns - 1.
  range->firstRow = firstRow < 0 ? 0 : firstRow;
  range->lastRow = lastRow < 0 ? kMaxSheetRows - 1 : lastRow;
  range->firstColumn = firstColumn < 0 ? 0 : firstColumn;
  range->lastColumn = lastColumn < 0 ? kMaxSheetColumns - 1 : lastColumn;
  return true;
}

std::string ColumnLetters(int32_t column) {
  std::string name;
  // There is no zero digit, hence the - 1 in both steps: column 27 starts with c = 28, gives 'B',
  // then c = 27 / 26 = 1 gives 'A' in front. A negative column gives an empty name.
  for (int64_t c = static_cast<int64_t>(column) + 1; c > 0; c = (c - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

} // namespace quillory::vellum
