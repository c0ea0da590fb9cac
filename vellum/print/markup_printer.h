#pragma once
// Prints a report markup file on the configured printer, as
// VellumPrintHTMLEx does: a job is opened for a graphical printer (dots
// through the Prn* calls) or for a printer that takes text (lines through
// the page layer), the copies are printed, the job is closed.
#include "vellum/print/markup_document.h"

#include <string_view>

namespace quillory::vellum {

struct PrintOutcome {
  int result = kPrintOk; // 0, 1, 3, 8, or a printer state 100-105
  int printerResult = 0; // the print manager's own result behind a 3 or a printer state
  int pages = 0;         // pages the printer took
  int copies = 0;        // copies printed
  bool graphical = false;
};

// path: a device path or a host path (UTF-16); options: the options text
// ("<NUMCOPIES=n>", "<PROMPTNUMCOPIES=TRUE>" or empty).
PrintOutcome PrintMarkupFile(std::u16string_view path, std::u16string_view options);

} // namespace quillory::vellum
