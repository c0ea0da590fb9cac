#pragma once
// A sheet laid out as a printed table, as the file says it prints: the used
// range with the column letters over it and the row numbers beside it.
// Only the file's print area prints, when it names one. Columns are as
// wide as the file makes them (else as their widest cell,
// within bounds); hidden rows and columns are left out; merged cells span
// their columns; each cell keeps its font weight, slant, size and
// alignment; a wrapped cell's text wraps inside its column and its row
// grows, any other text keeps to its lines and is cut at its column's edge
// (a number that does not fit shows as "###"). Columns that do not fit the
// page width continue on further pages, unless the file asks for the sheet
// scaled down to fit the width. Pages go down the rows, then across the
// columns (across first when the file says so), each with its column
// letters, row numbers and the file's repeated title rows and columns. A
// page that would hold no cell is left out.
#include "vellum/document/document.h"
#include "vellum/layout/display_list.h"
#include "vellum/layout/measurer.h"
#include "vellum/sheet/workbook.h"

namespace quillory::vellum {

struct SheetLayoutOptions {
  bool header = true;    // the sheet's name at the top and the page number at the foot of every page
  bool gridlines = true; // every cell framed
};

// Lays the sheet out and hands each page to the sink. 0, or the sink's
// result when it stopped the layout.
int LayoutSheet(const Workbook& book, const Sheet& sheet, const SheetLayoutOptions& options, Measurer& measurer,
                const LayoutSettings& settings, PageSink& sink);

} // namespace quillory::vellum
