// Driver for plain text line printers: bytes go to the printer as they are,
// text in the device code page, pages end with a form feed. Nothing is drawn
// and no font is selected; text is measured by a fixed pitch.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/driver_info.h"
#include "drivers/common/fixed_pitch.h"
#include "drivers/common/open_port.h"
#include "drivers/common/plain_bytes.h"
#include "drivers/common/port_result.h"
#include "platform/text.h"
#include "printer_config/prn_config.h"

#include <memory>
#include <new>

namespace {

// Dots per inch for the pitch and for PrnGetPrintCap. PrnGetPageExtent multiplies by its own
// 300.0, so a change here has to be made there too, or text widths and page sizes no longer agree.
constexpr int kResolution = 300;

struct LinePrinterJob {
  OutLibHandle port = 0; // first field: the port handle
  int32_t fontSize = 12; // fixed; PrnSetFont never changes it
};

LinePrinterJob* AsJob(PrnJob job) { return static_cast<LinePrinterJob*>(job); }

// The length is narrowed to int for the port call, and the port's result is translated before a
// caller sees it.
int Write(LinePrinterJob* job, const void* bytes, size_t length) {
  return quillory::MapPortResult(
      OutLibWrite(job->port, static_cast<const unsigned char*>(bytes), static_cast<int>(length)));
}

// Multiplies before dividing so that the integer division loses nothing: 12 * 300 / 120 = 30 dots,
// or ten characters to the inch.
int CharacterPitch(const LinePrinterJob* job) { return job->fontSize * kResolution / 120; }

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return quillory::FillDriverInfo({u"Star DP8430", {u"8.5 x 11", u"3.5 x 8", u"Cont. feed"}, {u"0"}}, printerName,
                                  version, papers, margins, modes);
}

QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  // The handle must be null on entry; refusing a set one keeps an open job from being overwritten
  // and leaked.
  if (*handle) return PRN_ERR_ALREADY_OPEN;
  auto job = std::unique_ptr<LinePrinterJob>(new (std::nothrow) LinePrinterJob);
  if (!job) return PRN_ERR_FAILED;
  int result = quillory::OpenPort(&job->port, quillory::PortZeroMode::Plain);
  // The port is opened only after OpenPort succeeds; otherwise the first failure is kept as the
  // result.
  if (result == 0) result = OutLibOpen(job->port);
  *handle = job.release(); // handed back even after a port failure; PrnClose releases it
  return quillory::MapPortResult(result);
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  // Takes ownership back from the handle, so the record is freed on return even if closing the
  // port fails. The handle must not be used again.
  std::unique_ptr<LinePrinterJob> job(AsJob(handle));
  if (!job) return PRN_ERR_NO_JOB;
  return quillory::ClosePort(job->port);
}

QY_DRIVER_ENTRY int PrnNewPage(PrnJob handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  return quillory::WriteFormFeed(AsJob(handle)->port);
}

QY_DRIVER_ENTRY int PrnDrawChars(PrnJob handle, const WCHAR* text, int, int) {
  if (!handle) return PRN_ERR_NO_JOB;
  // The two position arguments are ignored and no line end is added, so text lands wherever the
  // previous bytes left the printer.
  std::string bytes = quillory::ToCodePage(quillory::WideView(text));
  return Write(AsJob(handle), bytes.data(), bytes.size());
}

QY_DRIVER_ENTRY int PrnWrite(PrnJob handle, const unsigned char* bytes, int length) {
  if (!handle) return PRN_ERR_NO_JOB;
  return quillory::WritePlainBytes(AsJob(handle)->port, bytes, length);
}

// Reads the configuration afresh on each call and matches paper names exactly. Any other name, an
// empty one included, gets 7.9 x 10.0 in, which is 2370 x 3000 dots.
QY_DRIVER_ENTRY int PrnGetPageExtent(PrnJob handle, int* width, int* height) {
  if (!handle) return PRN_ERR_NO_JOB;
  quillory::PrnConfig config;
  quillory::ReadConfig(&config);
  double w = 7.9, h = 10.0;
  if (config.paperName == u"3.5 x 8") {
    w = 3.0;
    h = 8.0;
  } else if (config.paperName == u"Cont. feed") {
    w = 3.0;
    // Continuous feed has no real page end, so a long page stands in for it: 100 in is 30000 dots.
    h = 100.0;
  }
  // Either output may be null when the caller wants just one of the sizes.
  if (width) *width = static_cast<int>(w * 300.0);
  if (height) *height = static_cast<int>(h * 300.0);
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnSetFont(PrnJob, int, const WCHAR* faceName) {
  // The comparison is exact and case-sensitive, and neither the job nor the size is looked at, so
  // this also answers for a null handle.
  auto face = quillory::WideView(faceName);
  return face == u"Courier" || face == u"Courier New" ? PRN_OK : PRN_ERR_NOT_SUPPORTED;
}

QY_DRIVER_ENTRY int PrnGetCharsWidth(PrnJob handle, const WCHAR* text, int count, int* width) {
  if (!handle) return PRN_ERR_NO_JOB;
  // Uses the same dots as PrnGetPageExtent, so callers can compare a text's width with the page's.
  // A null width still reports success.
  if (width) *width = quillory::FixedPitchWidth(text, count, CharacterPitch(AsJob(handle)));
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  *cap = PrnPrintCap{0, 0, 0, kResolution, kResolution, 0};
  return PRN_OK;
}

// Null for every handle, so callers have to check before drawing through it.
QY_DRIVER_ENTRY void* PrnGetDeviceContext(PrnJob) { return nullptr; }

// Nothing of these reaches a line printer.
QY_DRIVER_ENTRY int PrnDrawBitmap(PrnJob, QyBitmap, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob, QyBitmap, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawLine(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangle(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangleFrame(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnSetOrientation(PrnJob, int) { return PRN_ERR_NOT_SUPPORTED; }
// The height is left unwritten, so callers must check the result before using it.
QY_DRIVER_ENTRY int PrnGetCharHeight(PrnJob, int*) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnSetFontOptions(PrnJob, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawLogo(PrnJob, int, int, int, int, const WCHAR*) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int) {
  return PRN_ERR_NOT_SUPPORTED;
}
