#pragma once
// A report markup file ready to print: read once for what must be known
// before the first page (title, header, footer, whether it holds anything),
// then read again block by block each time it is printed, laid out page by
// page and painted as it goes, so it prints in a fixed amount of memory.
#include "pressmark/pressmark.h"
#include "vellum/document/document.h"
#include "vellum/markup/markup_parser.h"
#include "vellum/print/element_check.h"
#include "vellum/print/printer_job.h"

#include <string>
#include <string_view>

namespace quillory::vellum {

class MarkupDocument {
public:
  // Reads the file (a device path or a host path): kPrintOk,
  // kPrintCannotOpenFile, or kPrintNothingToPrint when it holds nothing
  // that prints.
  int Open(std::u16string_view path);

  const DocumentFrame& frame() const { return frame_; }
  // What prints on every page may be added to before printing.
  DocumentFrame& frame() { return frame_; }

  // Prints the document once on an open job: a job of the print manager
  // (PrnOpenByConfig) on a graphical printer, or of the page layer
  // (PagOpenByConfig) on a printer that takes text. Adds the pages it ended
  // to *pages; returns 0 or the print manager's result of the call that
  // failed (5 when the file can no longer be read).
  int PrintOn(PrnJob job, bool pageLayer, int* pages) const;

  // The elements of the header, the footer and the body that will not
  // print (read afresh from the file); false when it can no longer be read.
  bool FindUnprintable(bool characterCells, const PictureCheck& readable, std::vector<UnprintableElement>* found) const;

private:
  std::string hostPath_;
  ParseOptions parse_;
  DocumentFrame frame_;
};

// The host path for an image's src in a markup file in `folder`: "/..." is a
// host path, "\..." a device path, anything else is looked for beside the
// markup file first and else taken as a device path.
std::string ResolveImagePath(std::u16string_view src, const std::string& folder);

} // namespace quillory::vellum
