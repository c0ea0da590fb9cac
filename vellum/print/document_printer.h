#pragma once
// A document file printed on the configured printer: a ".psw" document is
// report markup and prints as a report does; a ".txt" file prints its lines
// as they stand. Either may carry the file's name at the top of every page
// and the page number at the foot.
#include "vellum/print/printer_job.h"

#include "vellum/document/document.h"

#include <string>
#include <string_view>

namespace quillory::vellum {

struct DocumentPrintOptions {
  bool fileName = true;
  bool pageNumbers = true;
};

// path: a device path or a host path. kPrintCannotOpenFile when the file
// cannot be read, kPrintUnsupportedFile for any other kind of file,
// kPrintNothingToPrint when it holds nothing; else the outcome of the print.
PrintOutcome PrintDocumentFile(std::u16string_view path, const DocumentPrintOptions& options);

// Adds the marks the options ask for to a document's frame: the last part
// of `fileName` at the top of every page, "Page N" at the foot.
void AddPageMarks(const std::string& fileName, const DocumentPrintOptions& options, DocumentFrame* frame);

} // namespace quillory::vellum
