/*
 * Screens out an index with nothing behind it, then hands the printer code a callback that lays
 * the sheet out on whatever job it opens, in dots or characters as pageLayer says.
 */
#include "vellum/print/sheet_printer.h"

#include "vellum/print/job_pages.h"

namespace quillory::vellum {

PrintOutcome PrintSheet(const Workbook& book, int sheetIndex, const SheetPrintOptions& options) {
  if (sheetIndex < 0 || static_cast<size_t>(sheetIndex) >= book.sheets.size() ||
      book.sheets[static_cast<size_t>(sheetIndex)].empty()) {
    PrintOutcome nothing;
    nothing.result = kPrintNothingToPrint;
    return nothing;
  }
  const Sheet& sheet = book.sheets[static_cast<size_t>(sheetIndex)];
  JobOptions job;
  job.landscape = options.landscape;
  return PrintOnConfiguredPrinter(
      [&](PrnJob open, bool pageLayer, int* pages) -> int {
        JobPages target;
        if (int result = target.Open(open, pageLayer); result != PRN_OK) return result;
        // The result is held until the pages are added, so a layout that stops early still has its
        // pages counted.
        const int result =
            LayoutSheet(book, sheet, options.layout, target.measurer(), target.settings(), target.painter());
        *pages += target.pages();
        return result;
      },
      job);
}

} // namespace quillory::vellum
