#include "drivers/common/oneil_wake_up.h"
#include "drivers/common/retrying_write.h"
#include "drivers/drv-oneil-raster/oneil_hooks.h"
#include "drivers/drv-oneil-raster/oneil_model.h"

namespace quillory::oneil {

int StartJob(RasterJob* job) {
  const OutLibHandle port = job->port;
  OutLibOpen(port); // a port that did not open shows in the first write's result
  const int result = WakeOneilPrinter(port);
  WriteOnce(port, kLinePrinterMode);
  return result;
}

} // namespace quillory::oneil
