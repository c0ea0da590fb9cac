// Driver for Star TSP thermal receipt printers in raster mode: every drawing
// call paints the page canvas, and a new page sends it as uncompressed raster
// lines, blank lines fed as skips.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/raster_driver_entries.h"
#include "drivers/common/open_port.h"
#include "drivers/common/port_result.h"
#include "drivers/common/raster_entries.h"
#include "drivers/drv-star-tsp/star_job.h"

#include <memory>
#include <new>

using quillory::RasterJob;
using quillory::star::StarJob;
namespace star = quillory::star;

namespace {

// Points become tenths of a point at half the usual scale, which suits the
// 203 dpi head.
constexpr int kFontFactor = 15;

RasterJob* AsJob(PrnJob job) { return job ? &static_cast<StarJob*>(job)->raster : nullptr; }

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return star::kHooks.DriverInfo(printerName, version, papers, margins, modes);
}

// Always starts a new job, whatever the handle held: a handle that still
// holds an open job is overwritten, and that job stays the caller's to close.
QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  auto job = std::unique_ptr<StarJob>(new (std::nothrow) StarJob);
  if (!job) {
    *handle = nullptr;
    return PRN_ERR_FAILED;
  }
  int result = quillory::InitRasterJob(&job->raster, &star::kHooks);
  if (result != PRN_OK) {
    *handle = nullptr;
    return result;
  }
  result = quillory::OpenPort(&job->raster.port, quillory::PortZeroMode::Plain);
  if (result == PRN_OK) result = OutLibOpen(job->raster.port);
  *handle = job.release(); // handed back even after a port failure; PrnClose releases it
  return quillory::MapPortResult(result);
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  std::unique_ptr<StarJob> job(static_cast<StarJob*>(handle));
  return quillory::RasterClosePort(job ? &job->raster : nullptr); // unsent skips go with the job
}

QY_DRIVER_ENTRY int PrnNewPage(PrnJob handle) {
  // The page is cleared whatever the sending gave.
  return quillory::RasterNewPage(AsJob(handle), /*finishOnlyAfterSuccess=*/false, PRN_ERR_NO_JOB);
}

QY_DRIVER_ENTRY int PrnWrite(PrnJob handle, const unsigned char* bytes, int length) {
  if (!handle) return PRN_OK;
  return quillory::RasterWrite(AsJob(handle)->port, bytes, length);
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  *cap = PrnPrintCap{1, 1, 7, star::kResolution, star::kResolution, 1};
  return PRN_OK;
}

QY_RASTER_DRIVER_COMMON_ENTRIES(AsJob, kFontFactor)

// Nothing is scaled: the bitmap is drawn at its own size.
QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob handle, QyBitmap bitmap, int x, int y, int, int) {
  return quillory::RasterDrawBitmap(AsJob(handle), bitmap, x, y);
}

// The driver draws no barcodes.
QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int) {
  return PRN_ERR_NOT_SUPPORTED;
}
