#pragma once
// The Star TSP driver's job record and its hooks into the raster framework.
#include "drivers/common/raster_job.h"

#include <string_view>

namespace quillory::star {

inline constexpr int kResolution = 203;
inline constexpr double kPaperLengthInches = 8.0;
inline constexpr int kLineWriteAttempts = 100;

struct StarJob {
  RasterJob raster; // first: the handle, the StarJob and its RasterJob share one address
  // Blank lines counted but not yet fed. They carry over from page to page,
  // so the blank bottom of one page and the blank top of the next become a
  // single skip.
  int pendingBlankLines = 0;
};

inline StarJob* AsStarJob(RasterJob* job) { return reinterpret_cast<StarJob*>(job); }

// The roll width for a paper name, by the first of "112", "82", "80", "58"
// it contains; 0 when it contains none.
double PaperWidthInches(std::u16string_view paperName);

int SendPage(RasterJob* job);

extern const RasterDriverHooks kHooks;

} // namespace quillory::star
