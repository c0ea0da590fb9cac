// Driver for the Paxar HandiPrint 6017 label printer in its own command
// language: text reaches the printer as bytes through PrnWrite; the entries
// select one of five built-in fonts, feed, print the stored logo, print
// barcodes and send bitmaps row by row.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/driver_info.h"
#include "drivers/common/fixed_pitch.h"
#include "drivers/common/native_port.h"
#include "drivers/common/one_bit_copy.h"
#include "drivers/common/plain_bytes.h"
#include "drivers/common/retrying_write.h"
#include "drivers/drv-paxar-6017/paxar_commands.h"
#include "platform/text.h"

#include <memory>
#include <new>

using namespace quillory::paxar;

namespace {

constexpr int kOpenFontSize = 12;

struct PaxarJob {
  OutLibHandle port = 0; // first field: the port handle
  int fontCode = 3;
};

PaxarJob* AsJob(PrnJob job) { return static_cast<PaxarJob*>(job); }

// The entries share these rather than calling each other: an entry called
// by its exported name could reach the print manager's function of the same
// name instead.
int SendFont(PaxarJob* job, int code) {
  job->fontCode = code;
  return quillory::WriteOnce(job->port, FontCommand(code));
}

int SetPointSize(PaxarJob* job, int pointSize) { return SendFont(job, FontCodeForPoints(pointSize)); }

// Every row of the bitmap, top row first, as a row command. The print
// manager hands over one-bit bitmaps; any other depth is reduced to one bit
// first (white blank, the rest black).
int SendRows(PaxarJob* job, QyBitmap bitmap) {
  QyBitmapInfo info{};
  if (!bitmap || qyGetBitmapInfo(bitmap, &info) != 0) return PRN_ERR_FAILED;
  quillory::OwnedBitmap converted;
  if (info.bitsPerPixel != 1) {
    converted = quillory::OneBitCopy(bitmap, info.width, info.height);
    if (!converted || qyGetBitmapInfo(converted.get(), &info) != 0) return PRN_ERR_FAILED;
    bitmap = converted.get();
  }
  for (int row = 0; row < info.height; ++row) {
    const uint8_t* bytes = qyBitmapRow(bitmap, row);
    const std::string command = RowCommand({bytes, static_cast<size_t>(info.rowBytes)});
    if (int result = quillory::WriteOnce(job->port, command); result != 0) return result;
  }
  return PRN_OK;
}

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return quillory::FillDriverInfo({u"HandiPrint 6017", {u"Cont. feed"}, {u"0"}}, printerName, version, papers,
                                  margins, modes);
}

QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (*handle) return PRN_ERR_ALREADY_OPEN;
  auto job = std::unique_ptr<PaxarJob>(new (std::nothrow) PaxarJob);
  if (!job) return PRN_ERR_FAILED;
  int result = quillory::OpenNativePort(&job->port, quillory::PortZeroMode::Plain);
  if (result == 0) result = quillory::WriteOnce(job->port, kCancel);
  if (result == 0) result = quillory::WriteOnce(job->port, kSetUp);
  if (result == 0) SetPointSize(job.get(), kOpenFontSize); // its result does not decide the open
  *handle = job.release(); // handed back even after a port failure; PrnClose releases it
  return result;
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  std::unique_ptr<PaxarJob> job(AsJob(handle));
  if (!job) return PRN_ERR_NO_JOB;
  return quillory::ClosePort(job->port);
}

QY_DRIVER_ENTRY int PrnNewPage(PrnJob handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  return quillory::WriteFormFeed(AsJob(handle)->port);
}

// The text path: bytes go to the printer as they are. A failed write is
// reported, so text that never reached the printer is not taken as printed.
QY_DRIVER_ENTRY int PrnWrite(PrnJob handle, const unsigned char* bytes, int length) {
  if (!handle) return PRN_ERR_NO_JOB;
  return quillory::WritePlainBytes(AsJob(handle)->port, bytes, length);
}

// The face is not used: the printer has its own fonts.
QY_DRIVER_ENTRY int PrnSetFont(PrnJob handle, int pointSize, const WCHAR*) {
  if (!handle) return PRN_OK;
  return SetPointSize(AsJob(handle), pointSize);
}

QY_DRIVER_ENTRY int PrnSetFontOptions(PrnJob handle, int, int bold, int) {
  if (!handle) return PRN_OK;
  PaxarJob* job = AsJob(handle);
  if (job->fontCode == 1) return PRN_OK; // the widest font has no bold form
  return SendFont(job, FontCodeWithBold(job->fontCode, bold != 0));
}

QY_DRIVER_ENTRY int PrnSetFontEx(PrnJob handle, PrnFontEx* font) {
  if (!handle || !font) return PRN_OK;
  if (font->fontSizeType == 0) return SetPointSize(AsJob(handle), font->fontSize);
  return SendFont(AsJob(handle), FontCodeForNativeSize(font->fontSize, font->bold != 0));
}

QY_DRIVER_ENTRY int PrnGetCharHeight(PrnJob handle, int* height) {
  if (!handle) return PRN_OK;
  if (height) *height = kCharacterHeight;
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetCharsWidth(PrnJob handle, const WCHAR* text, int count, int* width) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (width) *width = quillory::FixedPitchWidth(text, count, CharacterWidth(AsJob(handle)->fontCode));
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetPageExtent(PrnJob handle, int* width, int* height) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (width) *width = kPageWidth;
  if (height) *height = kPageHeight;
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  *cap = PrnPrintCap{0, 0, 0, kResolution, kResolution, 1};
  return PRN_OK;
}

// Position and target size are the printer's own.
QY_DRIVER_ENTRY int PrnDrawBitmap(PrnJob handle, QyBitmap bitmap, int, int) {
  if (!handle) return PRN_OK;
  return SendRows(AsJob(handle), bitmap);
}

QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob handle, QyBitmap bitmap, int, int, int, int) {
  if (!handle) return PRN_OK;
  return SendRows(AsJob(handle), bitmap);
}

QY_DRIVER_ENTRY int PrnDrawLogo(PrnJob handle, int, int, int, int, const WCHAR*) {
  if (!handle) return PRN_ERR_NO_JOB;
  return quillory::WriteOnce(AsJob(handle)->port, kLogo);
}

QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob handle, int, int, const int* barcodeType, const WCHAR* data, int height, int,
                                   int, int textVisible) {
  if (!handle) return PRN_OK;
  const char digit = barcodeType ? BarcodeDigit(*barcodeType) : 0;
  if (!digit) return PRN_ERR_BAD_OPTION;
  const std::string bytes = quillory::ToCodePage(quillory::WideView(data));
  // The command counts the data in one byte: longer data would run on as text.
  if (bytes.size() > 255) return PRN_ERR_BAD_OPTION;
  const OutLibHandle port = AsJob(handle)->port;
  if (int result = quillory::WriteOnce(port, BarcodeHeader(textVisible != 0, digit, bytes.size(), BarHeight(height)));
      result != 0)
    return result;
  return quillory::WriteOnce(port, bytes);
}

QY_DRIVER_ENTRY int PrnRead(PrnJob handle, unsigned char* buffer, int* length, int timeoutMs) {
  if (!handle) return PRN_ERR_NO_JOB;
  return OutLibRcvData(AsJob(handle)->port, buffer, length, timeoutMs);
}

QY_DRIVER_ENTRY void* PrnGetDeviceContext(PrnJob) { return nullptr; }

// Not available on this printer.
QY_DRIVER_ENTRY int PrnDrawChars(PrnJob, const WCHAR*, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawLine(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangle(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangleFrame(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnSetOrientation(PrnJob, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnGetPrinterStatus(PrnJob, int*) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnSetOption(PrnJob, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnReadMagCard(PrnJob, int, int, int, int, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
