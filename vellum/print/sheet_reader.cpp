/*
 * Binds to the spreadsheet plug-in at run time and turns its answer into a Workbook and a
 * LoadOutcome. A read goes through open, records and close in that order, with the entry points
 * looked up once and shared by later reads. A library that cannot be used ends as an ordinary
 * failed outcome.
 */
#include "vellum/print/sheet_reader.h"

#include "platform/loader.h"
#include "vellum/sheet/sheet_records.h"

namespace quillory::vellum {

namespace {

// The reader's entries, loaded once for the process and kept.
struct Reader {
  QySheetOpenFunction open = nullptr;
  QySheetRecordsFunction records = nullptr;
  QySheetCloseFunction close = nullptr;

  static const Reader* Load() {
    // The static is filled by the first call alone, so a failed load is remembered too and later
    // calls do not try again.
    static const Reader reader = [] {
      Reader loaded;
      if (QyLibrary library = qyLoadLibrary(kSheetReaderLibrary)) {
        loaded.open = reinterpret_cast<QySheetOpenFunction>(qyGetProcAddress(library, "QySheetOpen"));
        loaded.records = reinterpret_cast<QySheetRecordsFunction>(qyGetProcAddress(library, "QySheetRecords"));
        loaded.close = reinterpret_cast<QySheetCloseFunction>(qyGetProcAddress(library, "QySheetClose"));
      }
      return loaded;
    }();
    // A library that lacks one of the three entries counts as not loaded, so callers need no null
    // checks of their own.
    return reader.open && reader.records && reader.close ? &reader : nullptr;
  }
};

} // namespace

LoadOutcome ReadSpreadsheetFile(const std::string& path, Workbook* book, const LoadLimits& limits) {
  LoadOutcome outcome;
  const Reader* reader = Reader::Load();
  if (!reader) {
    char searched[4096] = "";
    qyLibrarySearchPath(searched, sizeof searched);
    outcome.status = LoadOutcome::Status::kCannotOpen;
    outcome.reason = std::string("the spreadsheet reader ") + kSheetReaderLibrary + ".so cannot be loaded (searched " +
                     searched + ")";
    return outcome;
  }
  const QySheetLimitsRecord limitsRecord = LimitsRecord(limits);
  QySheetOutcomeRecord read{};
  QySheetBook* opened = reader->open(path.c_str(), &limitsRecord, &read);
  // Both texts are fixed arrays filled by the plug-in; ending them here keeps the string
  // assignments below inside the arrays.
  read.reason[sizeof read.reason - 1] = 0;
  read.format[sizeof read.format - 1] = 0;
  // Only 0 and 2 have a meaning of their own; 1 or an unknown number becomes kCannotOpen.
  outcome.status = read.status == 0   ? LoadOutcome::Status::kOk
                   : read.status == 2 ? LoadOutcome::Status::kUnsupported
                                      : LoadOutcome::Status::kCannotOpen;
  outcome.reason = read.reason;
  outcome.format = read.format;
  if (!opened) {
    // A status of 0 without a book must not reach the caller as success.
    if (outcome.ok()) outcome.status = LoadOutcome::Status::kCannotOpen;
    return outcome;
  }
  const QySheetBookRecord* records = reader->records(opened);
  // The records are reached through the opened book, so they are converted before it is closed.
  // Without records, *book keeps what it held.
  if (records) *book = BookFromRecords(*records);
  reader->close(opened);
  if (!records) outcome.status = LoadOutcome::Status::kCannotOpen;
  return outcome;
}

} // namespace quillory::vellum
