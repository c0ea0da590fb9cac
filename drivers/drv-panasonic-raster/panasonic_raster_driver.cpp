// Driver for Panasonic two-inch roll printers in graphics mode: pages are
// drawn on a 203 dpi canvas and sent as acknowledged packets of 20 dot
// lines; barcodes are printed by the printer's own command between them.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/raster_driver_entries.h"
#include "drivers/common/raster_entries.h"
#include "drivers/drv-panasonic-raster/panasonic_raster_job.h"
#include "platform/text.h"

#include <memory>
#include <new>

using quillory::PanasonicLink;
using quillory::RasterJob;
using quillory::panasonic_raster::BarcodeItem;
using quillory::panasonic_raster::PanasonicRasterJob;

namespace {

// Text sizes are tenths of a point on the 96 dpi screen; times 15 brings a
// point size near its physical size at 203 dpi.
constexpr int kFontFactor = 15;

PanasonicRasterJob* AsJob(PrnJob job) { return static_cast<PanasonicRasterJob*>(job); }
RasterJob* AsRaster(PrnJob job) { return job ? &AsJob(job)->raster : nullptr; }

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return quillory::panasonic_raster::kHooks.DriverInfo(printerName, version, papers, margins, modes);
}

QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (*handle) return PRN_ERR_ALREADY_OPEN;
  std::unique_ptr<PanasonicRasterJob> job(new (std::nothrow) PanasonicRasterJob);
  if (!job) return PRN_ERR_FAILED;
  if (int result = quillory::InitRasterJob(&job->raster, &quillory::panasonic_raster::kHooks); result != PRN_OK)
    return result;
  // A failed open has already released the port, so the job simply goes.
  const int result = quillory::LinkOpen(&job->link);
  if (result == PRN_OK) *handle = job.release();
  return result;
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  std::unique_ptr<PanasonicRasterJob> job(AsJob(handle));
  const int result = quillory::LinkClose(&job->link);
  job->raster.canvas.DestroyCanvas();
  return result; // the link, the barcodes and the job go with `job`
}

QY_DRIVER_ENTRY int PrnNewPage(PrnJob handle) {
  // The page is cleared even when it could not be sent: a page the printer
  // refused is not sent again half-printed. A packet that was never
  // acknowledged is reported as the printer not answering, a code of the
  // driver contract.
  const int result = quillory::RasterNewPage(AsRaster(handle), /*finishOnlyAfterSuccess=*/false, PRN_OK);
  return quillory::LinkResult(result);
}

QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob, QyBitmap, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }

QY_RASTER_DRIVER_COMMON_ENTRIES(AsRaster, kFontFactor)

QY_DRIVER_ENTRY int PrnWrite(PrnJob handle, const unsigned char* bytes, int length) {
  // Raw bytes for the printer, outside any packet; never reports a failure.
  if (!handle) return PRN_OK;
  return quillory::RasterWrite(AsJob(handle)->link.port, bytes, length);
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  const uint32_t dpi = quillory::panasonic_raster::kResolution;
  *cap = PrnPrintCap{1, 1, 7, dpi, dpi, 1};
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob handle, int x, int y, const int* barcodeType, const WCHAR* data, int height,
                                   int narrowWidth, int wideWidth, int textVisible) {
  if (!handle) return PRN_ERR_NO_JOB;
  // Without a type there is nothing to print; the type is otherwise checked
  // only when the page is sent.
  if (!barcodeType) return PRN_ERR_BAD_OPTION;
  try {
    BarcodeItem item;
    item.x = x;
    item.y = y;
    item.type = *barcodeType;
    item.data = quillory::ToCodePage(quillory::WideView(data));
    item.height = height;
    item.narrow = narrowWidth;
    item.wide = wideWidth;
    item.textVisible = textVisible;
    AsJob(handle)->barcodes.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return PRN_ERR_FAILED;
  }
  return PRN_OK;
}

