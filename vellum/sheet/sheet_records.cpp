/*
 * Turns a Workbook into plain C records and back, so that a book can cross the plug-in's
 * interface. BookRecords builds the outgoing side: texts, widths and hidden lists are pointed at
 * where they lie in the workbook, while cells, merges, looks and the lists of records are
 * converted into arrays it owns. BookFromRecords goes the other way and copies everything, so its
 * result no longer depends on the records. Both directions share the same small converters, which
 * keeps the numbering of kinds and alignments in step.
 */
#include "vellum/sheet/sheet_records.h"

#include <iterator>
#include <vector>

namespace quillory::vellum {

namespace {

// A view, not a copy: it goes stale when the string is changed or destroyed.
QySheetText TextRecord(const std::string& text) { return {text.data(), text.size()}; }
std::string TextFrom(const QySheetText& text) { return text.data ? std::string(text.data, text.size) : std::string(); }

QySheetRangeRecord RangeRecord(const CellRange& range) {
  return {range.firstRow, range.firstColumn, range.lastRow, range.lastColumn};
}
CellRange RangeFrom(const QySheetRangeRecord& range) {
  return {range.firstRow, range.firstColumn, range.lastRow, range.lastColumn};
}

// Kinds and alignments as the records number them, whatever the enums hold.
constexpr CellKind kKinds[] = {CellKind::kNumber, CellKind::kDate,       CellKind::kBool,
                               CellKind::kText,   CellKind::kNumberText, CellKind::kError};
// The position in this table is the number in the record, so reordering it changes what the other
// side reads. The same holds for the kinds above.
constexpr CellAlign kAligns[] = {CellAlign::kLeft, CellAlign::kCenter, CellAlign::kRight};

// CellKind::kDate gives 1, for instance. A kind not in the table goes out as 3, text, which
// matches the fallback in KindFrom.
int32_t KindNumber(CellKind kind) {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kKinds)); ++i)
    if (kKinds[i] == kind) return i;
  return 3;
}
// Numbers outside the table, negative ones included, become text rather than reading past its end.
CellKind KindFrom(int32_t number) {
  return number >= 0 && number < static_cast<int32_t>(std::size(kKinds)) ? kKinds[number] : CellKind::kText;
}
int32_t AlignNumber(CellAlign align) {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kAligns)); ++i)
    if (kAligns[i] == align) return i;
  return 0;
}
CellAlign AlignFrom(int32_t number) {
  return number >= 0 && number < static_cast<int32_t>(std::size(kAligns)) ? kAligns[number] : CellAlign::kLeft;
}

// A null pointer or a zero count gives an empty vector, so callers can loop over the result
// without checking either.
template <typename T> std::vector<T> Copy(const T* items, size_t count) {
  return items && count ? std::vector<T>(items, items + count) : std::vector<T>();
}

} // namespace

// Backing store for the records. The pointers in sheets and book lead into these vectors, so
// nothing may be added once the constructor has taken their addresses.
struct BookRecords::Arrays {
  struct SheetArrays {
    std::vector<QySheetCellRecord> cells;
    std::vector<QySheetRangeRecord> merges;
  };
  std::vector<SheetArrays> sheetArrays;
  std::vector<QySheetRecord> sheets;
  std::vector<QySheetText> texts;
  std::vector<QySheetText> formats;
  std::vector<QySheetLookRecord> looks;
  QySheetBookRecord book{};
};

BookRecords::BookRecords(const Workbook& book) : arrays_(std::make_unique<Arrays>()) {
  Arrays& a = *arrays_;
  // Sized up front so that each sheet's arrays have their final place before pointers into them
  // are handed out.
  a.sheetArrays.resize(book.sheets.size());
  for (size_t s = 0; s < book.sheets.size(); ++s) {
    const Sheet& sheet = book.sheets[s];
    Arrays::SheetArrays& own = a.sheetArrays[s];
    own.cells.reserve(sheet.cells.size());
    for (const SheetCell& cell : sheet.cells)
      own.cells.push_back({cell.row, cell.column, KindNumber(cell.kind), cell.format, cell.number, cell.text, cell.look});
    // The merges must all be in before own.merges.data() is taken below, as a growing vector moves
    // its contents.
    for (const CellRange& merge : sheet.layout.merges) own.merges.push_back(RangeRecord(merge));
    const SheetLayoutInfo& layout = sheet.layout;
    QySheetRecord record{};
    record.name = TextRecord(sheet.name);
    record.cells = own.cells.data();
    record.cellCount = own.cells.size();
    record.firstRow = sheet.firstRow;
    record.firstColumn = sheet.firstColumn;
    record.lastRow = sheet.lastRow;
    record.lastColumn = sheet.lastColumn;
    // Widths and hidden lists already have the element type the record wants, so they are pointed
    // at inside the workbook without copying.
    record.columnWidths = layout.columnWidths.data();
    record.columnWidthCount = layout.columnWidths.size();
    record.hiddenColumns = layout.hiddenColumns.data();
    record.hiddenColumnCount = layout.hiddenColumns.size();
    record.hiddenRows = layout.hiddenRows.data();
    record.hiddenRowCount = layout.hiddenRows.size();
    record.merges = own.merges.data();
    record.mergeCount = own.merges.size();
    record.titleRowFirst = layout.titleRowFirst;
    record.titleRowLast = layout.titleRowLast;
    record.titleColumnFirst = layout.titleColumnFirst;
    record.titleColumnLast = layout.titleColumnLast;
    record.pageOrder = layout.pageOrder == PageOrder::kAcrossThenDown ? 1 : 0;
    record.fitToWidth = layout.fitToWidth ? 1 : 0;
    record.hasPrintArea = layout.hasPrintArea ? 1 : 0;
    record.printArea = RangeRecord(layout.printArea);
    a.sheets.push_back(record);
  }
  for (const std::string& text : book.texts) a.texts.push_back(TextRecord(text));
  for (const std::string& format : book.formats) a.formats.push_back(TextRecord(format));
  for (const CellLook& look : book.looks)
    a.looks.push_back({look.bold ? 1 : 0, look.italic ? 1 : 0, look.points, look.aligned ? 1 : 0,
                       AlignNumber(look.align), look.wrap ? 1 : 0});
  // Filled by position, so the order must follow the fields of QySheetBookRecord. It comes last
  // because the sheets, texts, formats and looks must have stopped growing.
  a.book = {a.sheets.data(), a.sheets.size(), a.texts.data(),     a.texts.size(),     a.formats.data(),
            a.formats.size(), a.looks.data(), a.looks.size(),     book.origin.year,   book.origin.month,
            book.origin.day};
}

// Defined here, where Arrays is a complete type, as the unique_ptr needs that to delete it.
BookRecords::~BookRecords() = default;

const QySheetBookRecord* BookRecords::record() const { return &arrays_->book; }

// Unknown numbers fall back to defaults instead of failing: kinds to text, alignments to left, and
// a page order other than 1 to down then across.
Workbook BookFromRecords(const QySheetBookRecord& records) {
  Workbook book;
  for (const QySheetRecord& record : Copy(records.sheets, records.sheetCount)) {
    Sheet sheet;
    sheet.name = TextFrom(record.name);
    sheet.cells.reserve(record.cellCount);
    for (const QySheetCellRecord& cell : Copy(record.cells, record.cellCount))
      sheet.cells.push_back({cell.row, cell.column, KindFrom(cell.kind), cell.format, cell.number, cell.text, cell.look});
    sheet.firstRow = record.firstRow;
    sheet.firstColumn = record.firstColumn;
    sheet.lastRow = record.lastRow;
    sheet.lastColumn = record.lastColumn;
    SheetLayoutInfo& layout = sheet.layout;
    layout.columnWidths = Copy(record.columnWidths, record.columnWidthCount);
    layout.hiddenColumns = Copy(record.hiddenColumns, record.hiddenColumnCount);
    layout.hiddenRows = Copy(record.hiddenRows, record.hiddenRowCount);
    for (const QySheetRangeRecord& merge : Copy(record.merges, record.mergeCount))
      layout.merges.push_back(RangeFrom(merge));
    layout.titleRowFirst = record.titleRowFirst;
    layout.titleRowLast = record.titleRowLast;
    layout.titleColumnFirst = record.titleColumnFirst;
    layout.titleColumnLast = record.titleColumnLast;
    layout.pageOrder = record.pageOrder == 1 ? PageOrder::kAcrossThenDown : PageOrder::kDownThenAcross;
    layout.fitToWidth = record.fitToWidth != 0;
    layout.hasPrintArea = record.hasPrintArea != 0;
    layout.printArea = RangeFrom(record.printArea);
    book.sheets.push_back(std::move(sheet));
  }
  // The lists are cleared first so that entries a new Workbook may start with do not shift the
  // positions of the copied ones.
  book.texts.clear();
  for (const QySheetText& text : Copy(records.texts, records.textCount)) book.texts.push_back(TextFrom(text));
  book.formats.clear();
  for (const QySheetText& format : Copy(records.formats, records.formatCount)) book.formats.push_back(TextFrom(format));
  // The book ends up with at least one format even when the records bring none; the looks below
  // get a default entry in the same way.
  if (book.formats.empty()) book.formats.push_back("General");
  book.looks.clear();
  for (const QySheetLookRecord& look : Copy(records.looks, records.lookCount))
    book.looks.push_back({look.bold != 0, look.italic != 0, look.points, look.aligned != 0, AlignFrom(look.align),
                          look.wrap != 0});
  if (book.looks.empty()) book.looks.push_back(CellLook{});
  book.origin = {records.originYear, records.originMonth, records.originDay};
  return book;
}

// Filled by position in the order of the record's fields; LimitsFromRecord must be kept in step
// when a limit is added.
QySheetLimitsRecord LimitsRecord(const LoadLimits& limits) {
  return {limits.fileBytes, limits.unpackedBytes, limits.archiveEntries, limits.sheets, limits.cells};
}

LoadLimits LimitsFromRecord(const QySheetLimitsRecord& record) {
  LoadLimits limits;
  limits.fileBytes = record.fileBytes;
  limits.unpackedBytes = record.unpackedBytes;
  // The record holds 64-bit counts whatever the platform, so the last three are converted to
  // size_t here.
  limits.archiveEntries = static_cast<size_t>(record.archiveEntries);
  limits.sheets = static_cast<size_t>(record.sheets);
  limits.cells = static_cast<size_t>(record.cells);
  return limits;
}

} // namespace quillory::vellum
