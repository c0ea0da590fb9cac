#include "drivers/common/retrying_write.h"
#include "drivers/drv-oneil-raster/oneil_hooks.h"
#include "drivers/drv-oneil-raster/oneil_model.h"
#include "platform/system.h"

#include <array>

namespace quillory::oneil {

int StartJob(RasterJob* job) {
  const OutLibHandle port = job->port;
  OutLibOpen(port); // a port that did not open shows in the first write's result
  const std::array<uint8_t, 20> wake{};
  const int result = WriteOnce(port, wake);
  const std::array<uint8_t, 1> nul{};
  qySleep(500);
  WriteOnce(port, nul);
  qySleep(200);
  WriteOnce(port, nul);
  qySleep(200);
  WriteOnce(port, kLinePrinterMode);
  return result;
}

} // namespace quillory::oneil
