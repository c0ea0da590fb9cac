#pragma once
// Page geometry of the PCL driver: paper sizes by configured name, the
// printable area left inside the printer's unprintable border, and the left
// margin choices.
#include "drivers/common/raster_job.h"

#include <string_view>

namespace quillory::pcl {

inline constexpr int kResolution = 300;

// The left offset in dots for a configured margin choice; text that is not
// one of the offered choices gives 0.
int LeftOffsetDots(std::u16string_view leftMargin);

// The canvas size (printable inches at 300 dpi) and left offset for a paper,
// margin and orientation (1 landscape, anything else portrait).
PageGeometry GeometryFor(std::u16string_view paperName, std::u16string_view leftMargin, int orientation);

// The ComputePageGeometry hook: reads the printer configuration afresh.
int ComputePageGeometry(RasterJob* job, PageGeometry* geometry);

} // namespace quillory::pcl
