#pragma once
// The Canon i70 page stream: the set-up at the top of every page, each dot
// line as a compressed line of the black plane with a one-line advance
// between lines, and a form feed.
#include "drivers/common/raster_job.h"

#include <cstddef>

namespace quillory::canon {

// Buffered lines are written once they hold more than this many bytes.
inline constexpr size_t kSendThreshold = 1599;

// Sends the canvas. A write that fails shows "Error writing out line" and
// ends the page with the port's result (the rest, form feed included, is not
// sent); 5 after "Not enough memory to complete print request." when the
// buffers cannot be had. Otherwise the result of the form feed's write.
int SendPage(RasterJob* job);

const RasterDriverHooks& Hooks();

} // namespace quillory::canon
