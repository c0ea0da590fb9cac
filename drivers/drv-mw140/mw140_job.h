#pragma once
// The Brother MW140 driver's job record. The canvas is always 816 x 1160
// dots; the paper decides only the resolution callers are told and whether
// the canvas is turned sideways for two pages on one sheet.
#include "drivers/common/raster_job.h"

namespace quillory::mw140 {

inline constexpr int kCanvasDots = 816;   // across the sheet
inline constexpr int kCanvasLines = 1160; // down the sheet
inline constexpr int kLineBytes = 102;    // 816 dots, sent for every line

struct Mw140Job {
  RasterJob raster;   // first: the handle, the Mw140Job and its RasterJob share one address
  int twoPage = 0;    // 1: the canvas is turned sideways (its orientation)
  int resolution = 0; // dots per inch callers are told
  int marginDots = 0; // the configured left margin at that resolution
};

inline Mw140Job* AsMw140Job(RasterJob* job) { return reinterpret_cast<Mw140Job*>(job); }

} // namespace quillory::mw140
