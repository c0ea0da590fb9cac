#pragma once
// The PCL job and page streams: the job start, one page as a raster graphic
// compressed with method 1, and the reset that ejects the sheet.
#include "drivers/common/raster_job.h"

#include <cstddef>

namespace quillory::pcl {

// Buffered output is written once it holds more than this many bytes: a
// page goes out in a few dozen large writes rather than thousands of small
// ones.
inline constexpr size_t kSendThreshold = 64 * 1024 - 1;
// Room beyond two encoded lines: the pending bytes below the threshold plus
// one row header.
inline constexpr size_t kSendSlack = kSendThreshold + 11;

// Writes ESC * after the port is opened.
int StartJob(RasterJob* job);

// Sends the canvas as one raster graphic: the six set-up commands, every
// output line as ESC*b#W with its run-length encoding (gathered into writes
// of about 64 KiB), then ESC*rC. A failed write shows the time-out
// message and returns the port's result; the canvas is left as it is.
// 5 after "Not enough memory to complete print request." when the buffers
// cannot be had.
int SendPage(RasterJob* job);

// ESC E (reset, ejects the sheet), ESC *, then clears the canvas; the
// result of the last write.
int FinishPage(RasterJob* job);

// The hooks of the PCL driver.
const RasterDriverHooks& Hooks();

} // namespace quillory::pcl
