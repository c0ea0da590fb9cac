#pragma once
// Page geometry of the Canon i70: the office papers at 300 dpi, less the
// printer's unprintable border, in either orientation.
#include "drivers/common/raster_job.h"

#include <string_view>

namespace quillory::canon {

inline constexpr int kResolution = 300;

// The canvas size (printable inches) and left offset for a paper and margin;
// the border is the same whichever way the page is turned.
PageGeometry GeometryFor(std::u16string_view paperName, std::u16string_view leftMargin);

// The ComputePageGeometry hook: reads the printer configuration afresh.
int ComputePageGeometry(RasterJob* job, PageGeometry* geometry);

} // namespace quillory::canon
