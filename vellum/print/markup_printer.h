#pragma once
// Prints a report markup file on the configured printer, as
// VellumPrintHTMLEx does: a job is opened for a graphical printer (dots
// through the Prn* calls) or for a printer that takes text (lines through
// the page layer), the copies are printed, the job is closed.
#include "vellum/print/markup_document.h"

#include <string_view>

namespace quillory::vellum {

// path: a device path or a host path (UTF-16); options: the options text
// ("<NUMCOPIES=n>", "<PROMPTNUMCOPIES=TRUE>" or empty).
PrintOutcome PrintMarkupFile(std::u16string_view path, std::u16string_view options);

} // namespace quillory::vellum
