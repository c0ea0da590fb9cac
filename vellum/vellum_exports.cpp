// The renderer's exported entry for report markup files.
#include "interfaces/vellum.h"
#include "platform/text.h"
#include "vellum/print/markup_printer.h"

int VellumPrintHTMLEx(const WCHAR* path, const WCHAR* options) {
  if (!path || !path[0]) return quillory::vellum::kPrintCannotOpenFile;
  return quillory::vellum::PrintMarkupFile(quillory::WideView(path), quillory::WideView(options)).result;
}
