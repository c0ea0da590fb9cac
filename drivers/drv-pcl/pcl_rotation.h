#pragma once
// Undoing the quarter turn that the line walk gives a landscape canvas, so a
// page that could not be sent is kept upright for the next attempt and for
// anything drawn on it meanwhile.
#include "drivers/common/raster_canvas.h"

namespace quillory::pcl {

// Turns the output lines of a rotated landscape canvas back into the drawn
// picture (the exact inverse of RotateForOutput). 0, or 5 when the work
// buffer cannot be had (the canvas is then left as it was).
int RestorePicture(RasterCanvas& canvas);

} // namespace quillory::pcl
