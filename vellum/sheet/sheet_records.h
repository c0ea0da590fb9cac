#pragma once
// The spreadsheet reader the renderer loads as a plug-in ("vellum-sheets"),
// so that only a job that reads a spreadsheet maps orcus, boost and the
// compression libraries. A plain C interface: the file is read into a book
// the plug-in owns, handed over as plain records (a view into that book,
// valid until it is closed).
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Text in UTF-8, with its length (it may hold a zero).
typedef struct QySheetText {
  const char* data;
  size_t size;
} QySheetText;

typedef struct QySheetCellRecord {
  int32_t row;
  int32_t column;
  int32_t kind; // 0 number, 1 date, 2 truth value, 3 text, 4 text that reads as a number, 5 error
  uint32_t format;
  double number;
  uint32_t text;
  uint32_t look;
} QySheetCellRecord;

typedef struct QySheetLookRecord {
  int32_t bold;
  int32_t italic;
  double points;
  int32_t aligned;
  int32_t align; // 0 left, 1 centre, 2 right
  int32_t wrap;
} QySheetLookRecord;

typedef struct QySheetRangeRecord {
  int32_t firstRow;
  int32_t firstColumn;
  int32_t lastRow;
  int32_t lastColumn;
} QySheetRangeRecord;

typedef struct QySheetRecord {
  QySheetText name;
  const QySheetCellRecord* cells;
  size_t cellCount;
  int32_t firstRow, firstColumn, lastRow, lastColumn;
  const double* columnWidths;
  size_t columnWidthCount;
  const int32_t* hiddenColumns;
  size_t hiddenColumnCount;
  const int32_t* hiddenRows;
  size_t hiddenRowCount;
  const QySheetRangeRecord* merges;
  size_t mergeCount;
  int32_t titleRowFirst, titleRowLast, titleColumnFirst, titleColumnLast;
  int32_t pageOrder; // 0 down then across, 1 across then down
  int32_t fitToWidth;
  int32_t hasPrintArea;
  QySheetRangeRecord printArea;
} QySheetRecord;

typedef struct QySheetBookRecord {
  const QySheetRecord* sheets;
  size_t sheetCount;
  const QySheetText* texts;
  size_t textCount;
  const QySheetText* formats;
  size_t formatCount;
  const QySheetLookRecord* looks;
  size_t lookCount;
  int32_t originYear, originMonth, originDay;
} QySheetBookRecord;

typedef struct QySheetLimitsRecord {
  uint64_t fileBytes;
  uint64_t unpackedBytes;
  uint64_t archiveEntries;
  uint64_t sheets;
  uint64_t cells;
} QySheetLimitsRecord;

typedef struct QySheetBook QySheetBook;

// How a read went: status 0 read, 1 cannot be opened, 2 not a spreadsheet;
// the reason and the format found, UTF-8, NUL-terminated, cut to fit.
typedef struct QySheetOutcomeRecord {
  int32_t status;
  char reason[512];
  char format[32];
} QySheetOutcomeRecord;

// Reads the file at the host path within the limits. The book (null unless
// the status is 0) is released with the close entry.
typedef QySheetBook* (*QySheetOpenFunction)(const char* path, const QySheetLimitsRecord* limits,
                                            QySheetOutcomeRecord* outcome);
typedef const QySheetBookRecord* (*QySheetRecordsFunction)(const QySheetBook* book);
typedef void (*QySheetCloseFunction)(QySheetBook* book);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include "vellum/sheet/load_limits.h"
#include "vellum/sheet/workbook.h"

#include <memory>

namespace quillory::vellum {

inline constexpr const char* kSheetReaderLibrary = "vellum-sheets";

// The records of a book: they point into the book and into arrays this
// object keeps, so both must outlive the records.
class BookRecords {
public:
  explicit BookRecords(const Workbook& book);
  ~BookRecords();
  BookRecords(const BookRecords&) = delete;
  BookRecords& operator=(const BookRecords&) = delete;
  const QySheetBookRecord* record() const;

private:
  struct Arrays;
  std::unique_ptr<Arrays> arrays_;
};

// The book the records describe, copied.
Workbook BookFromRecords(const QySheetBookRecord& records);

QySheetLimitsRecord LimitsRecord(const LoadLimits& limits);
LoadLimits LimitsFromRecord(const QySheetLimitsRecord& record);

} // namespace quillory::vellum
#endif
