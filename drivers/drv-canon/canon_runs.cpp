/*
 * Run-length codes one raster line in a single greedy left-to-right pass.
 */
#include "drivers/drv-canon/canon_runs.h"

namespace quillory::canon {

size_t EncodeRuns(std::span<const uint8_t> line, uint8_t* out) {
  constexpr size_t kLongestRun = 128;
  size_t written = 0;
  for (size_t i = 0; i < line.size();) {
    size_t run = 1;
    while (run < kLongestRun && i + run < line.size() && line[i + run] == line[i]) ++run;
    // Three equal bytes give 1 - 3 = -2, stored as 0xFE.
    out[written++] = static_cast<uint8_t>(1 - static_cast<int>(run));
    out[written++] = line[i];
    i += run;
  }
  return written;
}

} // namespace quillory::canon
