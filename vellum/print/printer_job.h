#pragma once
// One print on the configured printer: a job is opened for a graphical
// printer (dots through the Prn* calls) or for a printer that takes text
// (lines through the page layer), turned to landscape when asked and the
// printer can, printed on as many times as there are copies, and closed.
#include "pressmark/pressmark.h"

#include <functional>

namespace quillory::vellum {

// Results of the renderer.
enum {
  kPrintOk = 0,
  kPrintCannotOpenFile = 1,
  kPrintConnectionError = 3,
  kPrintUnsupportedFile = 5,
  kPrintNothingToPrint = 8,
};

struct PrintOutcome {
  int result = kPrintOk; // 0, 1, 3, 5, 8, or a printer state 100-105
  int printerResult = 0; // the print manager's own result behind a 3 or a printer state
  int pages = 0;         // pages the printer took
  int copies = 0;        // copies printed
  bool graphical = false;
  bool landscape = false; // the page was turned
};

struct JobOptions {
  int copies = 1;
  // Turn the page on a graphical printer (PrnSetOrientation). A printer
  // that cannot prints upright; a printer that takes text has no
  // orientation and lays out in its own columns.
  bool landscape = false;
};

// Prints one copy on the open job: 0 or the print manager's result of the
// call that failed; adds the pages it ended to *pages.
using PrintOnOpenJob = std::function<int(PrnJob job, bool pageLayer, int* pages)>;

PrintOutcome PrintOnConfiguredPrinter(const PrintOnOpenJob& print, const JobOptions& options);

// The renderer's result for a print-manager result: the printer states
// 100-105 as they are, every other failure a connection error.
int RendererResult(int printerResult);

} // namespace quillory::vellum
