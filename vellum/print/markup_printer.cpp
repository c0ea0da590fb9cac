#include "vellum/print/markup_printer.h"

#include "platform/prompt.h"
#include "pressmark/pressmark.h"
#include "vellum/print/print_options.h"

namespace quillory::vellum {

namespace {

PrintOutcome WithPrinterResult(PrintOutcome outcome, int printerResult) {
  outcome.printerResult = printerResult;
  outcome.result = RendererResult(printerResult);
  return outcome;
}

} // namespace

PrintOutcome PrintMarkupFile(std::u16string_view path, std::u16string_view options) {
  PrintOutcome outcome;
  MarkupDocument document;
  if (int result = document.Open(path); result != kPrintOk) {
    outcome.result = result;
    return outcome;
  }
  PrintOptions printOptions = ParsePrintOptions(options);
  if (printOptions.askForCopies &&
      !qyPromptNumber(u"Quillory", u"Number of copies:", printOptions.copies, 1, kMaxCopies, &printOptions.copies))
    return WithPrinterResult(outcome, PRN_STATUS_CANCELLED);

  // The driver tells whether it takes drawn pages or lines of text.
  PrnPrintCap cap{};
  PrnGetPrintCapExt(&cap);
  outcome.graphical = cap.graphical != 0;
  PrnJob job = nullptr;
  int result = outcome.graphical ? PrnOpenByConfig(&job) : PagOpenByConfig(&job);
  if (result == PRN_OK) {
    for (int copy = 0; copy < printOptions.copies && result == PRN_OK; ++copy) {
      result = document.PrintOn(job, !outcome.graphical, &outcome.pages);
      if (result == PRN_OK) ++outcome.copies;
    }
  }
  // A failed open may still hand back a job to release.
  const int closeResult = !job ? PRN_OK : outcome.graphical ? PrnClose(job) : PagClose(job);
  return WithPrinterResult(outcome, result != PRN_OK ? result : closeResult);
}

} // namespace quillory::vellum
