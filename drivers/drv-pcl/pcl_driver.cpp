// Driver for HP printers and compatibles that take PCL raster graphics: every
// page is drawn on a 300 dpi canvas and sent as one compressed raster graphic
// followed by a reset that ejects the sheet.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/raster_driver_entries.h"
#include "drivers/common/open_port.h"
#include "drivers/common/raster_entries.h"
#include "drivers/drv-pcl/pcl_page.h"
#include "drivers/drv-pcl/pcl_paper.h"

#include <memory>

using quillory::RasterJob;

namespace {

// Text sizes are tenths of a point on the 96 dpi screen; times 30 brings a
// point size near its physical size at 300 dpi.
constexpr int kFontFactor = 30;

RasterJob* AsJob(PrnJob job) { return static_cast<RasterJob*>(job); }

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return quillory::pcl::Hooks().DriverInfo(printerName, version, papers, margins, modes);
}

// ESC * goes out once the port is set up, whatever its open gave.
QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  return quillory::OpenPlainRasterJob(handle, &quillory::pcl::Hooks(), quillory::PortZeroMode::Plain,
                                      quillory::pcl::StartJob);
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  std::unique_ptr<RasterJob> job(AsJob(handle));
  return quillory::RasterClosePort(job.get());
}

QY_DRIVER_ENTRY int PrnNewPage(PrnJob handle) {
  // The page end follows only a page that went out; a page that failed stays
  // on the canvas and goes out again in full with the next PrnNewPage.
  return quillory::RasterNewPage(AsJob(handle), /*finishOnlyAfterSuccess=*/true, PRN_ERR_NO_JOB);
}

QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob handle, QyBitmap bitmap, int x, int y, int width, int height) {
  // Clipped to the rectangle, never scaled.
  return quillory::RasterDrawBitmapClipped(AsJob(handle), bitmap, x, y, width, height);
}

QY_RASTER_DRIVER_COMMON_ENTRIES(AsJob, kFontFactor)

QY_DRIVER_ENTRY int PrnWrite(PrnJob handle, const unsigned char* bytes, int length) {
  if (!handle) return PRN_OK; // nothing to write to; PrnWrite never reports a failure
  return quillory::RasterWrite(AsJob(handle)->port, bytes, length);
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  const uint32_t dpi = quillory::pcl::kResolution;
  *cap = PrnPrintCap{1, 1, 7, dpi, dpi, 1};
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int) {
  return PRN_ERR_NOT_SUPPORTED; // the printer has no barcode commands in raster mode
}

