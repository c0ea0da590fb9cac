/*
 * Opens a markup file, settles the number of copies and prints it on the configured printer. The
 * file is checked before the prompt, so nobody is asked about copies of a file that cannot print.
 */
#include "vellum/print/markup_printer.h"

#include "platform/prompt.h"
#include "pressmark/pressmark.h"
#include "vellum/print/print_options.h"

namespace quillory::vellum {

PrintOutcome PrintMarkupFile(std::u16string_view path, std::u16string_view options) {
  PrintOutcome outcome;
  MarkupDocument document;
  if (int result = document.Open(path); result != kPrintOk) {
    outcome.result = result;
    return outcome;
  }
  PrintOptions printOptions = ParsePrintOptions(options);
  if (printOptions.askForCopies &&
      !qyPromptNumber(u"Quillory", u"Number of copies:", printOptions.copies, 1, kMaxCopies, &printOptions.copies)) {
    // No job has been opened yet, so there is none to close. RendererResult passes a cancellation
    // through unchanged.
    outcome.printerResult = PRN_STATUS_CANCELLED;
    outcome.result = RendererResult(PRN_STATUS_CANCELLED);
    return outcome;
  }
  JobOptions job;
  job.copies = printOptions.copies;
  return PrintOnConfiguredPrinter(
      [&document](PrnJob open, bool pageLayer, int* pages) { return document.PrintOn(open, pageLayer, pages); }, job);
}

} // namespace quillory::vellum
