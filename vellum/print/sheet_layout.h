#pragma once
// A sheet laid out as a printed table: the used range with the column
// letters over it and the row numbers beside it. Each column is as wide as
// its widest cell (within bounds), a cell's text is kept to one line and cut
// at its column's edge (a number that does not fit shows as "###"), and
// columns that do not fit the page width continue on further pages: the
// pages go across the columns first, then down the rows, each with its
// column letters and row numbers. A page that would hold no cell is left
// out.
#include "vellum/document/document.h"
#include "vellum/layout/display_list.h"
#include "vellum/layout/measurer.h"
#include "vellum/sheet/workbook.h"

namespace quillory::vellum {

struct SheetLayoutOptions {
  bool header = true;    // the sheet's name at the top of every page
  bool gridlines = true; // every cell framed
};

// Lays the sheet out and hands each page to the sink. 0, or the sink's
// result when it stopped the layout.
int LayoutSheet(const Workbook& book, const Sheet& sheet, const SheetLayoutOptions& options, Measurer& measurer,
                const LayoutSettings& settings, PageSink& sink);

} // namespace quillory::vellum
