// Driver for HP printers and compatibles that take PCL raster graphics: every
// page is drawn on a 300 dpi canvas and sent as one compressed raster graphic
// followed by a reset that ejects the sheet.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/open_port.h"
#include "drivers/common/raster_entries.h"
#include "drivers/drv-pcl/pcl_page.h"
#include "drivers/drv-pcl/pcl_paper.h"

#include <memory>
#include <new>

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

QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (*handle) return PRN_ERR_ALREADY_OPEN;
  std::unique_ptr<RasterJob> job(new (std::nothrow) RasterJob);
  if (!job) return PRN_ERR_FAILED;
  // Without a canvas there is no job: the caller's variable stays as it was.
  if (int result = quillory::InitRasterJob(job.get(), &quillory::pcl::Hooks()); result != PRN_OK) return result;
  int result = quillory::OpenPort(&job->port, quillory::PortZeroMode::Plain);
  if (result == PRN_OK) {
    result = OutLibOpen(job->port);
    quillory::pcl::StartJob(job.get()); // sent whatever the open gave
  }
  *handle = job.release(); // handed back even after a port failure; PrnClose releases it
  return result;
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

QY_DRIVER_ENTRY int PrnDrawBitmap(PrnJob handle, QyBitmap bitmap, int x, int y) {
  return quillory::RasterDrawBitmap(AsJob(handle), bitmap, x, y);
}

QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob handle, QyBitmap bitmap, int x, int y, int width, int height) {
  // Clipped to the rectangle, never scaled.
  return quillory::RasterDrawBitmapClipped(AsJob(handle), bitmap, x, y, width, height);
}

QY_DRIVER_ENTRY int PrnDrawChars(PrnJob handle, const WCHAR* text, int x, int y) {
  return quillory::RasterDrawChars(AsJob(handle), text, x, y);
}

QY_DRIVER_ENTRY int PrnWrite(PrnJob handle, const unsigned char* bytes, int length) {
  if (!handle) return PRN_OK; // nothing to write to; PrnWrite never reports a failure
  return quillory::RasterWrite(AsJob(handle)->port, bytes, length);
}

QY_DRIVER_ENTRY int PrnDrawLine(PrnJob handle, int x1, int y1, int x2, int y2) {
  return quillory::RasterDrawLine(AsJob(handle), x1, y1, x2, y2);
}

QY_DRIVER_ENTRY int PrnDrawRectangle(PrnJob handle, int x1, int y1, int x2, int y2) {
  return quillory::RasterDrawRectangle(AsJob(handle), x1, y1, x2, y2);
}

QY_DRIVER_ENTRY int PrnDrawRectangleFrame(PrnJob handle, int x1, int y1, int x2, int y2) {
  return quillory::RasterDrawRectangleFrame(AsJob(handle), x1, y1, x2, y2);
}

QY_DRIVER_ENTRY int PrnGetPageExtent(PrnJob handle, int* width, int* height) {
  return quillory::RasterGetPageExtent(AsJob(handle), width, height);
}

QY_DRIVER_ENTRY int PrnSetFont(PrnJob handle, int pointSize, const WCHAR* faceName) {
  return quillory::RasterSetFont(AsJob(handle), pointSize, faceName, kFontFactor);
}

QY_DRIVER_ENTRY int PrnSetOrientation(PrnJob handle, int orientation) {
  return quillory::RasterSetOrientation(AsJob(handle), orientation);
}

QY_DRIVER_ENTRY int PrnGetCharHeight(PrnJob handle, int* height) {
  return quillory::RasterGetCharHeight(AsJob(handle), height);
}

QY_DRIVER_ENTRY int PrnGetCharsWidth(PrnJob handle, const WCHAR* text, int count, int* width) {
  return quillory::RasterGetCharsWidth(AsJob(handle), text, count, width);
}

QY_DRIVER_ENTRY int PrnSetFontOptions(PrnJob handle, int italic, int bold, int underline) {
  return quillory::RasterSetFontOptions(AsJob(handle), italic, bold, underline);
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  const uint32_t dpi = quillory::pcl::kResolution;
  *cap = PrnPrintCap{1, 1, 7, dpi, dpi, 1};
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnDrawLogo(PrnJob handle, int, int, int, int, const WCHAR*) {
  return quillory::RasterDrawLogo(AsJob(handle));
}

QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int) {
  return PRN_ERR_NOT_SUPPORTED; // the printer has no barcode commands in raster mode
}

QY_DRIVER_ENTRY void* PrnGetDeviceContext(PrnJob handle) { return quillory::RasterGetDeviceContext(AsJob(handle)); }
