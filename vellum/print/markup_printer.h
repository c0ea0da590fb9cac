#pragma once
// Prints a report markup file on the configured printer: the file is read
// once for its header, footer and whether it holds anything, then for each
// copy read again block by block, laid out page by page and painted as it
// goes. A graphical printer gets dots through the Prn* calls; a printer that
// takes text gets lines through the page layer.
#include <string>
#include <string_view>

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
  int result = kPrintOk; // 0, 1, 3, 8, or a printer state 100-105
  int printerResult = 0; // the print manager's own result behind a 3 or a printer state
  int pages = 0;         // pages the printer took
  int copies = 0;        // copies printed
  bool graphical = false;
};

// path: a device path or a host path (UTF-16); options: the options text
// ("<NUMCOPIES=n>", "<PROMPTNUMCOPIES=TRUE>" or empty).
PrintOutcome PrintMarkupFile(std::u16string_view path, std::u16string_view options);

// The renderer's result for a print-manager result: the printer states
// 100-105 as they are, every other failure a connection error.
int RendererResult(int printerResult);

// The host path for an image's src in a markup file in `folder`: "/..." is a
// host path, "\..." a device path, anything else is looked for beside the
// markup file first and else taken as a device path.
std::string ResolveImagePath(std::u16string_view src, const std::string& folder);

} // namespace quillory::vellum
