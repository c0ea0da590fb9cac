// Driver for the O'Neil 4-inch and 2-inch direct-thermal printers on
// continuous paper: every drawing call paints the page canvas, and a new page
// sends it as EZ run-length graphics lines.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/raster_driver_entries.h"
#include "drivers/common/open_port.h"
#include "drivers/common/port_result.h"
#include "drivers/common/raster_entries.h"
#include "drivers/drv-oneil-raster/oneil_hooks.h"
#include "drivers/drv-oneil-raster/oneil_model.h"

#include <memory>
#include <new>

using quillory::RasterJob;
namespace oneil = quillory::oneil;

namespace {

// Points become tenths of a point at half the usual scale, which suits the
// 203 dpi head.
constexpr int kFontFactor = 15;

RasterJob* AsJob(PrnJob job) { return static_cast<RasterJob*>(job); }

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return oneil::kHooks.DriverInfo(printerName, version, papers, margins, modes);
}

QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (*handle) return PRN_ERR_ALREADY_OPEN;
  auto job = std::unique_ptr<RasterJob>(new (std::nothrow) RasterJob);
  if (!job) return PRN_ERR_FAILED;
  int result = quillory::InitRasterJob(job.get(), &oneil::kHooks);
  if (result != PRN_OK) return result; // no canvas: the handle stays null
  result = quillory::MapPortResult(quillory::OpenPort(&job->port, quillory::PortZeroMode::Marked));
  if (result == PRN_OK) result = job->hooks->StartJob(job.get()); // its writes' results are translated
  *handle = job.release(); // handed back even after a port failure; PrnClose releases it
  return result;
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  std::unique_ptr<RasterJob> job(AsJob(handle));
  return quillory::RasterClosePort(job.get());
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
  *cap = PrnPrintCap{1, 1, 7, static_cast<uint32_t>(oneil::kModel.resolution),
                     static_cast<uint32_t>(oneil::kModel.resolution), 1};
  return PRN_OK;
}

QY_RASTER_DRIVER_COMMON_ENTRIES(AsJob, kFontFactor)

// The driver draws no barcodes and scales no bitmaps.
QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int) {
  return PRN_ERR_NOT_SUPPORTED;
}
QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob, QyBitmap, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
