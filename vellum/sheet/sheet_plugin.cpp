// The spreadsheet reader plug-in: the file read into a book it keeps until
// the renderer closes it, handed over as plain records.
#include "vellum/sheet/sheet_records.h"
#include "vellum/sheet/spreadsheet_loader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// The records point into the book beside them, so the two live and die together. The object stays
// on the heap, which keeps the book at one address.
struct QySheetBook {
  quillory::vellum::Workbook book;
  std::unique_ptr<quillory::vellum::BookRecords> records;
};

namespace {

// Cuts the text to capacity - 1 bytes and always ends it with a zero; capacity must be at least 1.
void CopyText(const std::string& text, char* out, size_t capacity) {
  const size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), length);
  out[length] = 0;
}

} // namespace

#define QY_SHEET_EXPORT extern "C" __attribute__((visibility("default")))

QY_SHEET_EXPORT QySheetBook* QySheetOpen(const char* path, const QySheetLimitsRecord* limits,
                                         QySheetOutcomeRecord* outcome) {
  using namespace quillory::vellum;
  QySheetOutcomeRecord ignored{};
  QySheetOutcomeRecord& out = outcome ? *outcome : ignored;
  out = QySheetOutcomeRecord{};
  // Failure is the starting status, so a null path returns with 1 and an empty reason.
  out.status = 1;
  if (!path) return nullptr;
  try {
    auto opened = std::make_unique<QySheetBook>();
    const LoadOutcome loaded =
        LoadSpreadsheetFile(path, &opened->book, limits ? LimitsFromRecord(*limits) : LoadLimits{});
    out.status = loaded.ok() ? 0 : loaded.status == LoadOutcome::Status::kUnsupported ? 2 : 1;
    CopyText(loaded.reason, out.reason, sizeof out.reason);
    CopyText(loaded.format, out.format, sizeof out.format);
    if (!loaded.ok()) return nullptr;
    // Built only once loading is done, since later changes to the book could leave its pointers
    // stale.
    opened->records = std::make_unique<BookRecords>(opened->book);
    return opened.release();
  } catch (const std::bad_alloc&) {
    // Set again because the status may already be 0 when building the records throws. No exception
    // may cross the C interface.
    out.status = 1;
    CopyText("there is not enough memory to read it", out.reason, sizeof out.reason);
  } catch (...) {
    out.status = 1;
    CopyText("it could not be read", out.reason, sizeof out.reason);
  }
  return nullptr;
}

QY_SHEET_EXPORT const QySheetBookRecord* QySheetRecords(const QySheetBook* book) {
  return book && book->records ? book->records->record() : nullptr;
}

// The temporary owner deletes the book and its records; null does nothing.
QY_SHEET_EXPORT void QySheetClose(QySheetBook* book) { std::unique_ptr<QySheetBook> owned(book); }
