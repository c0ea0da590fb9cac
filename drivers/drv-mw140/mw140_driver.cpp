// Driver for the Brother MW140 A7 sheet printer: every drawing call paints
// the 816 x 1160 dot page canvas, and a new page checks the printer's status,
// sends the page as mirrored PackBits lines, feeds the sheet out, waits for
// it and checks the status again.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/open_port.h"
#include "drivers/common/port_result.h"
#include "drivers/common/raster_driver_entries.h"
#include "drivers/common/raster_entries.h"
#include "drivers/common/retrying_write.h"
#include "drivers/drv-mw140/mw140_page.h"
#include "drivers/drv-mw140/mw140_paper.h"
#include "printer_config/prn_config.h"

#include <memory>
#include <new>

using quillory::RasterJob;
using quillory::mw140::Mw140Job;
namespace mw140 = quillory::mw140;

namespace {

RasterJob* AsJob(PrnJob job) { return job ? &static_cast<Mw140Job*>(job)->raster : nullptr; }

int FontFactorOf(RasterJob* job) { return mw140::FontFactor(mw140::AsMw140Job(job)->resolution); }

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return mw140::Hooks().DriverInfo(printerName, version, papers, margins, modes);
}

// Always starts a new job, whatever the handle held. The job is handed back
// after any port or printer failure (the caller closes it); only a canvas
// that cannot be made leaves no job.
QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  std::unique_ptr<Mw140Job> job(new (std::nothrow) Mw140Job);
  if (!job) return PRN_ERR_FAILED;
  job->raster.hooks = &mw140::Hooks();
  mw140::ConfigureJob(job.get());
  if (int result = quillory::BuildRasterPage(&job->raster); result != PRN_OK) return result;
  int result = quillory::OpenPort(&job->raster.port, quillory::PortZeroMode::SerialPort3);
  if (result == PRN_OK) result = OutLibOpen(job->raster.port);
  result = quillory::MapPortResult(result);
  if (result == PRN_OK) result = mw140::StartJob(&job->raster); // its writes' results are translated
  *handle = job.release();
  return result;
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  std::unique_ptr<Mw140Job> job(static_cast<Mw140Job*>(handle));
  return quillory::RasterClosePort(job ? &job->raster : nullptr);
}

QY_DRIVER_ENTRY int PrnNewPage(PrnJob handle) {
  if (!handle) return PRN_OK;
  return mw140::NewPage(AsJob(handle));
}

// Nothing is scaled: the bitmap is drawn at its own size.
QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob handle, QyBitmap bitmap, int x, int y, int, int) {
  return quillory::RasterDrawBitmap(AsJob(handle), bitmap, x, y);
}

QY_RASTER_DRIVER_DRAWING_ENTRIES(AsJob, FontFactorOf)

// The resolution and the two-page mode are fixed when the job opens.
QY_DRIVER_ENTRY int PrnSetOrientation(PrnJob, int) { return PRN_ERR_NOT_SUPPORTED; }

// Like every write of this driver, the bytes are written again while the
// port refuses them; PrnWrite itself reports no failure.
QY_DRIVER_ENTRY int PrnWrite(PrnJob handle, const unsigned char* bytes, int length) {
  if (handle && bytes && length > 0)
    quillory::RetryingWrite(AsJob(handle)->port, std::span<const uint8_t>(bytes, static_cast<size_t>(length)),
                            mw140::kWriteAttempts);
  return PRN_OK;
}

// The resolution follows the configured paper, read afresh on every call.
QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  quillory::PrnConfig config;
  quillory::ReadConfig(&config);
  const uint32_t dpi = static_cast<uint32_t>(mw140::PaperFor(config.paperName).resolution);
  *cap = PrnPrintCap{1, 1, 7, dpi, dpi, 1};
  return PRN_OK;
}

// The printer has no barcode commands in raster mode.
QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int) {
  return PRN_ERR_NOT_SUPPORTED;
}
