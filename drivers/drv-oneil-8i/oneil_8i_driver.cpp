// Driver for the O'Neil 8i in its own text mode. Text reaches the printer as
// bytes through PrnWrite; the driver selects the built-in Pica and Elite
// faces with style bits, feeds pages and asks the printer for its status.
// Nothing is drawn.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/driver_info.h"
#include "drivers/common/fixed_pitch.h"
#include "drivers/common/native_port.h"
#include "drivers/common/oneil_wake_up.h"
#include "drivers/common/plain_bytes.h"
#include "drivers/common/retrying_write.h"
#include "drivers/drv-oneil-8i/oneil_8i_font.h"
#include "drivers/drv-oneil-8i/oneil_8i_status.h"
#include "printer_config/prn_config.h"

#include <algorithm>
#include <memory>
#include <new>

using namespace quillory::oneil8i;

namespace {

constexpr int kResolution = 60;
constexpr int kCharacterHeight = 9;
constexpr int kPageWidth = 480;
constexpr int kPageHeight = 540;
constexpr int kShortPageHeight = 360; // paper "8.5 x 7"

constexpr std::string_view kReset = "\x1B@";
constexpr std::string_view kOnline = "\x1BO";

struct Oneil8iJob {
  OutLibHandle port = 0; // first field: the port handle
  Face face = Face::Pica;
  Pitch pitch;
  int characterHeight = kCharacterHeight;
  int pageWidth = kPageWidth;
  int pageHeight = kPageHeight;
};

Oneil8iJob* AsJob(PrnJob job) { return static_cast<Oneil8iJob*>(job); }

int PageHeightForPaper(const std::u16string& paper) { return paper == u"8.5 x 7" ? kShortPageHeight : kPageHeight; }

// The entries share these rather than calling each other: an entry called
// by its exported name could reach the print manager's function of the same
// name instead.
int SendPrintMode(Oneil8iJob* job, bool italic, bool bold, bool underline) {
  const unsigned char command[3] = {0x1B, '!', PrintModeByte(job->face, job->pitch, italic, bold, underline)};
  return quillory::WriteOnce(job->port, std::span<const uint8_t>(command, sizeof command));
}

// Selects the record's font; a point size (fontSizeType 0) is rewritten in
// the printer's own units first.
void ApplyFont(Oneil8iJob* job, PrnFontEx* font) {
  const Face face = FaceFromName(quillory::WideView(font->typeface));
  if (font->fontSizeType == 0) {
    const int points = font->fontSize;
    font->fontSize = NativeSizeForPoints(face, points);
    font->widthMult = WidthMultiplierForPoints(points);
  }
  job->face = face;
  job->pitch = PitchFor(face, font->fontSize, font->widthMult);
  job->characterHeight = kCharacterHeight;
  SendPrintMode(job, font->italics != 0, font->bold != 0, font->underline != 0);
}

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return quillory::FillDriverInfo({u"Oneil 8i", {u"Letter (8.5 x 11)", u"8.5 x 7"}, {u"0"}}, printerName, version,
                                  papers, margins, modes);
}

QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (*handle) return PRN_ERR_ALREADY_OPEN;
  auto job = std::unique_ptr<Oneil8iJob>(new (std::nothrow) Oneil8iJob);
  if (!job) return PRN_ERR_FAILED;
  int result = quillory::OpenNativePort(&job->port, quillory::PortZeroMode::Marked);
  if (result == 0) {
    quillory::PrnConfig config;
    quillory::ReadConfig(&config);
    job->pageHeight = PageHeightForPaper(config.paperName);
    quillory::WakeOneilPrinter(job->port);
    quillory::WriteOnce(job->port, kReset);
    result = quillory::WriteOnce(job->port, kOnline);
  }
  *handle = job.release(); // handed back even after a port failure; PrnClose releases it
  return result;
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  std::unique_ptr<Oneil8iJob> job(AsJob(handle));
  if (!job) return PRN_ERR_NO_JOB;
  const int result = quillory::WriteOnce(job->port, kReset);
  quillory::ClosePort(job->port);
  return result;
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

QY_DRIVER_ENTRY int PrnSetFontOptions(PrnJob handle, int italic, int bold, int underline) {
  if (!handle) return PRN_OK;
  return SendPrintMode(AsJob(handle), italic != 0, bold != 0, underline != 0);
}

// With a point size (fontSizeType 0) the record is rewritten in the
// printer's own units: fontSize becomes the native size and widthMult 2 or 0.
QY_DRIVER_ENTRY int PrnSetFontEx(PrnJob handle, PrnFontEx* font) {
  if (!handle || !font) return PRN_OK;
  ApplyFont(AsJob(handle), font);
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnSetFont(PrnJob handle, int pointSize, const WCHAR* faceName) {
  if (!handle) return PRN_ERR_NO_JOB;
  const Face face = FaceFromName(quillory::WideView(faceName));
  PrnFontEx font{};
  const std::u16string_view name = FaceName(face);
  std::copy(name.begin(), name.end(), font.typeface);
  font.fontSizeType = 1;
  font.fontSize = NativeSizeForPoints(face, pointSize);
  font.widthMult = WidthMultiplierForPoints(pointSize);
  ApplyFont(AsJob(handle), &font);
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetCharHeight(PrnJob handle, int* height) {
  if (!handle) return PRN_OK;
  if (height) *height = AsJob(handle)->characterHeight;
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetCharsWidth(PrnJob handle, const WCHAR* text, int count, int* width) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (width) *width = quillory::FixedPitchWidth(text, count, AsJob(handle)->pitch.characterWidth);
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetPageExtent(PrnJob handle, int* width, int* height) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (width) *width = AsJob(handle)->pageWidth;
  if (height) *height = AsJob(handle)->pageHeight;
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  *cap = PrnPrintCap{0, 0, 0, kResolution, kResolution, 1};
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetPrinterStatus(PrnJob handle, int* status) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (!status) return PRN_ERR_FAILED;
  return QueryStatus(AsJob(handle)->port, status);
}

QY_DRIVER_ENTRY void* PrnGetDeviceContext(PrnJob) { return nullptr; }

// The printer takes text only.
QY_DRIVER_ENTRY int PrnDrawBitmap(PrnJob, QyBitmap, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob, QyBitmap, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawChars(PrnJob, const WCHAR*, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawLine(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangle(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangleFrame(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnSetOrientation(PrnJob, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawLogo(PrnJob, int, int, int, int, const WCHAR*) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int) {
  return PRN_ERR_NOT_SUPPORTED;
}
QY_DRIVER_ENTRY int PrnSetOption(PrnJob, int, int) { return PRN_ERR_NOT_SUPPORTED; }
