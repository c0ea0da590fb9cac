// Driver for the Canon i70 in graphics mode: every page is drawn on a 300 dpi
// canvas and sent as compressed lines of the black plane, then ejected.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/open_port.h"
#include "drivers/common/raster_driver_entries.h"
#include "drivers/common/raster_entries.h"
#include "drivers/drv-canon/canon_page.h"
#include "drivers/drv-canon/canon_paper.h"

#include <memory>

using quillory::RasterJob;
namespace canon = quillory::canon;

namespace {

// Text sizes are tenths of a point on the 96 dpi screen; times 30 brings a
// point size near its physical size at 300 dpi.
constexpr int kFontFactor = 30;

RasterJob* AsJob(PrnJob job) { return static_cast<RasterJob*>(job); }

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return canon::Hooks().DriverInfo(printerName, version, papers, margins, modes);
}

// Nothing is sent at open: every page carries its own set-up.
QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  return quillory::OpenPlainRasterJob(handle, &canon::Hooks(), quillory::PortZeroMode::Plain);
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  std::unique_ptr<RasterJob> job(AsJob(handle));
  return quillory::RasterClosePort(job.get());
}

// The canvas is cleared whatever the sending gave; a page that did not go
// out reports the port's failure (after its message box).
QY_DRIVER_ENTRY int PrnNewPage(PrnJob handle) {
  return quillory::RasterNewPage(AsJob(handle), /*finishOnlyAfterSuccess=*/false, PRN_ERR_NO_JOB);
}

QY_RASTER_DRIVER_COMMON_ENTRIES(AsJob, kFontFactor)

QY_DRIVER_ENTRY int PrnWrite(PrnJob handle, const unsigned char* bytes, int length) {
  if (!handle) return PRN_OK; // nothing to write to; PrnWrite never reports a failure
  return quillory::RasterWrite(AsJob(handle)->port, bytes, length);
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  *cap = PrnPrintCap{1, 1, 7, canon::kResolution, canon::kResolution, 1};
  return PRN_OK;
}

// The printer neither scales bitmaps nor draws barcodes in raster mode.
QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob, QyBitmap, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }

QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int) {
  return PRN_ERR_NOT_SUPPORTED;
}
