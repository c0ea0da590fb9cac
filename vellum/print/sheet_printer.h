#pragma once
// A sheet of a workbook printed on the configured printer: laid out in dots
// on a graphical printer (turned to landscape when asked and the printer
// can), in characters on a printer that takes text.
#include "vellum/print/printer_job.h"
#include "vellum/print/sheet_layout.h"
#include "vellum/sheet/workbook.h"

namespace quillory::vellum {

struct SheetPrintOptions {
  SheetLayoutOptions layout;
  bool landscape = false;
};

// kPrintNothingToPrint for an index that names no sheet (-1 included) or an
// empty sheet; else the outcome of the print.
PrintOutcome PrintSheet(const Workbook& book, int sheetIndex, const SheetPrintOptions& options);

} // namespace quillory::vellum
