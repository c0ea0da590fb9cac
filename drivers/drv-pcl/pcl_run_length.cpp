#include "drivers/drv-pcl/pcl_run_length.h"

namespace quillory::pcl {

size_t EncodeRunLength(std::span<const uint8_t> line, uint8_t* out) {
  size_t written = 0;
  size_t i = 0;
  while (i < line.size()) {
    const uint8_t value = line[i];
    size_t run = 1;
    while (run < 256 && i + run < line.size() && line[i + run] == value) ++run;
    out[written++] = static_cast<uint8_t>(run - 1);
    out[written++] = value;
    i += run;
  }
  return written;
}

} // namespace quillory::pcl
