#include "vellum/print/printer_job.h"

namespace quillory::vellum {

int RendererResult(int printerResult) {
  if (printerResult == PRN_OK) return kPrintOk;
  if (printerResult >= PRN_STATUS_OFFLINE && printerResult <= PRN_STATUS_CANCELLED) return printerResult;
  return kPrintConnectionError;
}

PrintOutcome PrintOnConfiguredPrinter(const PrintOnOpenJob& print, const JobOptions& options) {
  PrintOutcome outcome;
  // The driver tells whether it takes drawn pages or lines of text.
  PrnPrintCap cap{};
  PrnGetPrintCapExt(&cap);
  outcome.graphical = cap.graphical != 0;
  PrnJob job = nullptr;
  int result = outcome.graphical ? PrnOpenByConfig(&job) : PagOpenByConfig(&job);
  if (result == PRN_OK && outcome.graphical && options.landscape)
    outcome.landscape = PrnSetOrientation(job, PRN_LANDSCAPE) == PRN_OK;
  if (result == PRN_OK) {
    for (int copy = 0; copy < options.copies && result == PRN_OK; ++copy) {
      result = print(job, !outcome.graphical, &outcome.pages);
      if (result == PRN_OK) ++outcome.copies;
    }
  }
  // A failed open may still hand back a job to release.
  const int closeResult = !job ? PRN_OK : outcome.graphical ? PrnClose(job) : PagClose(job);
  outcome.printerResult = result != PRN_OK ? result : closeResult;
  outcome.result = RendererResult(outcome.printerResult);
  return outcome;
}

} // namespace quillory::vellum
