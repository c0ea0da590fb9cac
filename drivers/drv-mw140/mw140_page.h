#pragma once
// The MW140 job and page streams: the printer set up for PackBits lines, a
// page as mirrored compressed lines ("Z" for a blank one) gathered into
// writes of up to 2000 bytes, and the form feed that prints the sheet,
// followed by the wait while the printer feeds it out.
#include "drivers/drv-mw140/mw140_job.h"

#include <cstddef>
#include <cstdint>

namespace quillory::mw140 {

inline constexpr size_t kSendBufferBytes = 2000;
inline constexpr int kWriteAttempts = 20;
// After the form feed the printer takes 16 x 1.1 s to print and feed.
inline constexpr int kFeedWaits = 16;
inline constexpr uint32_t kFeedWaitMs = 1100;

// ESC @ (initialise), "M" 02 (PackBits lines), then the status the printer
// reports: the first failed write or error status, else 0.
int StartJob(RasterJob* job);

// Sends the canvas: every output line's first 102 bytes, a blank line as
// "Z", any other as "G", its length, 0 and the mirrored line in PackBits.
// The first write that still fails after its attempts ends the page and is
// returned; nothing after it is sent. 5 when the buffers cannot be had
// (before anything is sent).
int SendPage(RasterJob* job);

// Clears the canvas, sends the form feed 0C and waits while the sheet is
// printed and fed out; the result of the form feed's write.
int FinishPage(RasterJob* job);

// PrnNewPage: the printer's status first (an error is returned, nothing is
// sent and the canvas is kept), then the page and its form feed, then the
// status once more. A failed page or form feed is returned instead of the
// second status.
int NewPage(RasterJob* job);

const RasterDriverHooks& Hooks();

} // namespace quillory::mw140
