#include "vellum/sheet/workbook.h"

#include <algorithm>

namespace quillory::vellum {

std::string Workbook::CellText(const SheetCell& cell) const {
  switch (cell.kind) {
  case CellKind::kText:
  case CellKind::kNumberText:
  case CellKind::kError: return cell.text < texts.size() ? texts[cell.text] : std::string();
  case CellKind::kBool: return cell.number != 0 ? "TRUE" : "FALSE";
  case CellKind::kDate: {
    const std::string& code = cell.format < formats.size() ? formats[cell.format] : formats[0];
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
  if (cells.empty()) return;
  firstRow = cells.front().row;
  lastRow = cells.back().row;
  firstColumn = lastColumn = cells.front().column;
  for (const SheetCell& c : cells) {
    firstColumn = std::min(firstColumn, c.column);
    lastColumn = std::max(lastColumn, c.column);
  }
}

std::string ColumnLetters(int32_t column) {
  std::string name;
  for (int64_t c = static_cast<int64_t>(column) + 1; c > 0; c = (c - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

} // namespace quillory::vellum
