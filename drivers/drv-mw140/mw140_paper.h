#pragma once
// The MW140's papers: one A7 sheet, offered at three resolutions so that a
// page laid out for A4 comes out reduced, and once turned sideways for two
// pages side by side.
#include "drivers/drv-mw140/mw140_job.h"

#include <string_view>

namespace quillory::mw140 {

struct Mw140Paper {
  int resolution;
  int twoPage;
};

// The paper of a configured name, matched exactly. A name the driver does
// not offer prints as the plain A7 sheet at the head's own 300 dpi.
Mw140Paper PaperFor(std::u16string_view paperName);

// What PrnSetFont multiplies a point size by: 27 at 300 dpi, 10 at 102 dpi,
// 15 otherwise.
int FontFactor(int resolution);

// Fills the job's paper fields from the printer configuration.
void ConfigureJob(Mw140Job* job);

// The ComputePageGeometry hook: the 816 x 1160 canvas, turned in two-page
// mode. The margin moves drawing right on a plain sheet; on a turned sheet
// the paper's left edge is the bottom of the page, so the margin is taken
// off the page height there and drawing is not moved.
int ComputePageGeometry(RasterJob* job, PageGeometry* geometry);

} // namespace quillory::mw140
