#pragma once
// The office papers of the sheet printers that take Letter, A4 and their
// kin (the PCL and Canon drivers): the offered names with their sizes, and
// the left margins in quarter inches.
#include "drivers/common/raster_job.h"
#include "platform/string_list.h"

#include <string_view>

namespace quillory {

struct PaperInches {
  double width;
  double height;
};

// The paper of a configured name; names are matched exactly, and anything
// not offered prints as Letter ("Envelope DL" and "Envelope C5" too).
PaperInches OfficePaperFor(std::u16string_view paperName);

// The left offset in dots for a configured margin choice, "0.25" to "2" in
// quarter inches, truncated toward zero; any other text gives 0.
int OfficeMarginDots(std::u16string_view leftMargin, int dpi);

// The canvas of an office paper: the paper less the printer's unprintable
// border across and down (in inches) at dpi, and the margin's left offset.
PageGeometry OfficePageGeometry(std::u16string_view paperName, std::u16string_view leftMargin, int dpi,
                                double borderAcross, double borderDown);

// DrvGetDriverInfo for an office printer: the printer's name, version "1.0",
// the fourteen papers, the nine margins and the mode "Standard".
int FillOfficeDriverInfo(const WCHAR* name, QyString* printerName, QyString* version, QyStringList* papers,
                         QyStringList* margins, QyStringList* modes);

} // namespace quillory
