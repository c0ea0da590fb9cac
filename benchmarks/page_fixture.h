#pragma once
// What the driver page benchmarks send: a canvas full of ordinary text, and
// a job whose port is the real file port writing into /dev/null.
#include "drivers/common/raster_job.h"
#include "interfaces/outlib.h"

namespace quillory::bench {

// Three lines of ordinary text, drawn in turn down a page.
inline constexpr const char16_t* kTextLines[] = {
    u"Quillory prints this page of ordinary text: letters, digits 0123456789 & marks.",
    u"The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN JUGS!",
    u"Invoice 2024-117  Qty 12  Unit 3.75  Total 45.00  (paid by card, thank you).  "};

// Lines of text in the given font (tenths of a point, as the drivers ask for
// it), top to bottom of the canvas.
inline void DrawTextPage(RasterCanvas& canvas, int fontTenths) {
  canvas.SetFont(fontTenths, u"Courier New");
  const int lineHeight = canvas.CharHeight(u"HI");
  int n = 0;
  for (int y = 0; lineHeight > 0 && y + lineHeight <= canvas.bitmapHeight; y += lineHeight, ++n)
    canvas.DrawChars(0, y, kTextLines[n % 3]);
}

// A raster job without a canvas whose port is open on /dev/null; the
// benchmark builds the canvas it needs.
struct SinkJob {
  RasterJob job;
  bool portReady = false;
  SinkJob() { portReady = OutLibInit(&job.port, OUTLIB_PORT_FILE, "/dev/null") == 0 && OutLibOpen(job.port) == 0; }
  ~SinkJob() {
    if (job.port) {
      OutLibClose(job.port);
      OutLibTerm(job.port);
    }
  }
  SinkJob(const SinkJob&) = delete;
  SinkJob& operator=(const SinkJob&) = delete;
};

} // namespace quillory::bench
