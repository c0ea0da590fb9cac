#pragma once
// Paints laid-out pages on a printer that takes text, through the page
// layer: each page becomes a grid of characters (table rules drawn with
// "-", "|" and "+") printed line by line with PagPrintText and PagNewLine,
// and ended with PagNewPage. Barcodes, logos, images and raw text go to the
// printer at their line, through the page layer's own calls; a barcode the
// printer cannot draw prints its data as text when its text is to be seen.
#include "pressmark/pressmark.h"
#include "vellum/layout/display_list.h"

#include <string>
#include <vector>

namespace quillory::vellum {

class TextPainter : public PageSink {
public:
  TextPainter(PrnJob job, int columns, int lines) : job_(job), columns_(columns), lines_(lines) {}

  // 0, or the result of the page-layer call that failed.
  int Emit(const Page& page) override;
  int pages() const { return pages_; }

private:
  int Action(const DisplayItem& item, std::u16string* line);

  PrnJob job_;
  int columns_;
  int lines_;
  int pages_ = 0;
};

} // namespace quillory::vellum
