#pragma once
// The O'Neil raster driver's hooks into the common raster framework.
#include "drivers/common/raster_job.h"

namespace quillory::oneil {

// Wakes the printer after the port is open: 20 NUL bytes (their write
// decides the result), two single NULs between waits, then EZ{LP}.
int StartJob(RasterJob* job);

// Sends the canvas as EZ graphics: blank lines as "A" skips, inked lines as
// run-length "G" lines in ESC "B" ... ESC "E" blocks.
int SendPage(RasterJob* job);

extern const RasterDriverHooks kHooks;

} // namespace quillory::oneil
