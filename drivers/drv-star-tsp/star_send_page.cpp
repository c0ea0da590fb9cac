#include "drivers/common/driver_contract.h"
#include "drivers/common/retrying_write.h"
#include "drivers/drv-star-tsp/star_job.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace quillory::star {

namespace {

using namespace std::string_view_literals;

// Raster mode set-up sent at the top of every page, each command one write.
constexpr std::string_view kPageHeader[] = {
    "\x1B\x1E" "m0"sv,   // ESC RS "m" "0"
    "\x1B\x07\x01\x01"sv, // ESC BEL 1 1
    "\x1B\x1E" "C0"sv,   // ESC RS "C" "0"
    "\x1B*rR"sv,
    "\x1B*rA"sv,
    "\x1B*rQ1\0"sv,
    "\x1B*rT2\0"sv,
    "\x1B*rF1\0"sv,
    "\x1B*rE1\0\0"sv,
    "\x1B*rP0\0"sv,
    "\0"sv,
};
constexpr std::string_view kFormFeedEnd = "\x1B\x0C\x04"sv;
constexpr std::string_view kLeaveRaster = "\x1B*rB"sv;

std::string SkipCommand(int lines) {
  std::string command = "\x1B*rY";
  command += std::to_string(lines);
  command.append(2, '\0');
  return command;
}

// Sends the page's lines; the first write that still fails after all its
// attempts ends the walk and is returned.
int SendLines(StarJob* job, uint8_t* line, int width) {
  const OutLibHandle port = job->raster.port;
  int walkStatus = 0;
  while (walkStatus == 0) {
    const std::span<const uint8_t> bytes(line, static_cast<size_t>(width));
    if (IsBlankLine(bytes)) {
      ++job->pendingBlankLines;
    } else {
      if (job->pendingBlankLines > 0) {
        if (int result = RetryingWrite(port, SkipCommand(job->pendingBlankLines), kLineWriteAttempts); result != 0)
          return result; // the count stays pending
        job->pendingBlankLines = 0;
      }
      const std::array<uint8_t, 3> header{'b', static_cast<uint8_t>(width % 256), static_cast<uint8_t>(width / 256)};
      if (int result = RetryingWrite(port, header, kLineWriteAttempts); result != 0) return result;
      if (int result = RetryingWrite(port, bytes, kLineWriteAttempts); result != 0) return result;
    }
    walkStatus = job->raster.canvas.NextLine(&line);
  }
  return 0;
}

} // namespace

int SendPage(RasterJob* raster) {
  StarJob* job = AsStarJob(raster);
  RasterCanvas& canvas = raster->canvas;
  int linesResult = 0;
  {
    ProgressShown progress(canvas);
    uint8_t* line = nullptr;
    const int walkStatus = canvas.FirstLine(&line);
    const int lineLimit = canvas.bitmapWidth / 8;
    const int width = std::clamp(canvas.LineBytes(), 0, lineLimit);
    for (std::string_view command : kPageHeader)
      if (int result = WriteOnce(raster->port, command); result != 0) return result;
    if (walkStatus == 0) linesResult = SendLines(job, line, width);
  }
  // The page end goes out even after a failed line, so the printer leaves
  // raster mode; the failure is still what the page reports.
  int result = WriteOnce(raster->port, kFormFeedEnd);
  if (result != 0) return result;
  result = WriteOnce(raster->port, kLeaveRaster);
  return linesResult != 0 ? linesResult : result;
}

} // namespace quillory::star
