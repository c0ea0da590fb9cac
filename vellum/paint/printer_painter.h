#pragma once
// Paints laid-out pages on a graphical printer through the print manager:
// text with PrnDrawChars in the item's font, table rules and barcode modules
// as filled rectangles, images through PrnPrintImage, logos with
// PrnDrawLogo, raw text with PrnWrite; PrnNewPage ends each page.
#include "pressmark/pressmark.h"
#include "vellum/layout/display_list.h"
#include "vellum/paint/font_selector.h"

namespace quillory::vellum {

class PrinterPainter : public PageSink {
public:
  PrinterPainter(PrnJob job, FontSelector& fonts) : job_(job), fonts_(fonts) {}

  // 0, or the result of the call that failed (text, raw text, page end).
  // A picture, barcode, logo or rule the driver cannot draw is left out.
  int Emit(const Page& page) override;
  int pages() const { return pages_; }

private:
  void PaintBarcode(const BarcodeItem& item);

  PrnJob job_;
  FontSelector& fonts_;
  int pages_ = 0;
};

} // namespace quillory::vellum
