// Driver for Panasonic two-inch roll printers in their own command mode: no
// page canvas; text, bitmap lines and stored logos go out at once as
// acknowledged packets that the printer renders itself, and barcodes are
// printed by the printer's barcode command. The packet link is the job
// record.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/driver_info.h"
#include "drivers/common/fixed_pitch.h"
#include "drivers/common/panasonic_link.h"
#include "drivers/drv-panasonic/native_output.h"
#include "drivers/drv-panasonic/native_packets.h"
#include "drivers/drv-panasonic/native_sizes.h"
#include "platform/text.h"

#include <memory>
#include <new>

using quillory::PanasonicLink;
using namespace quillory::panasonic;

namespace {

constexpr int kResolution = 200;
constexpr int kPageHeight = 65535;

PanasonicLink* AsLink(PrnJob job) { return static_cast<PanasonicLink*>(job); }

// The leading decimal integer of a text (optional white space and sign
// first), 0 when there is none.
int LeadingInteger(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    if (value < 0x7FFFFFFF) value = value * 10 + (text[i] - u'0');
  return static_cast<int>(negative ? -value : value);
}

} // namespace

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* printerName, QyString* version, QyStringList* papers,
                                     QyStringList* margins, QyStringList* modes) {
  return quillory::FillDriverInfo({u"Panasonic", {u"Roll"}, {u"0"}}, printerName, version, papers, margins, modes);
}

// Starts from an empty handle variable; the job is handed back only when the
// printer answered.
QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* handle) {
  if (!handle) return PRN_ERR_NO_JOB;
  *handle = nullptr;
  std::unique_ptr<PanasonicLink> link(new (std::nothrow) PanasonicLink{});
  if (!link) return PRN_ERR_FAILED;
  link->barcode.type = -1;
  link->barcode.height = -1;
  link->barcode.narrowCode = -1; // 255 as a byte
  link->barcode.wideCode = -1;
  link->barcode.textVisible = -1;
  link->sizeCode = kSizeCodeAtOpen;
  const int result = quillory::LinkOpen(link.get());
  if (result == PRN_OK) *handle = link.release();
  return result;
}

QY_DRIVER_ENTRY int PrnClose(PrnJob handle) {
  std::unique_ptr<PanasonicLink> link(AsLink(handle));
  if (!link) return PRN_ERR_NO_JOB;
  return quillory::LinkClose(link.get());
}

// Roll paper: nothing to end.
QY_DRIVER_ENTRY int PrnNewPage(PrnJob) { return PRN_OK; }

QY_DRIVER_ENTRY int PrnDrawChars(PrnJob handle, const WCHAR* text, int, int) {
  if (!handle) return PRN_ERR_NO_JOB;
  return PrintText(AsLink(handle), quillory::ToCodePage(quillory::WideView(text)));
}

// The bytes up to the first zero byte are printed as text; nothing is sent raw.
QY_DRIVER_ENTRY int PrnWrite(PrnJob handle, const unsigned char* bytes, int length) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (length < 0 || (!bytes && length > 0)) return PRN_ERR_FAILED;
  std::string_view text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  text = text.substr(0, text.find('\0'));
  return PrintText(AsLink(handle), text);
}

QY_DRIVER_ENTRY int PrnDrawBitmap(PrnJob handle, QyBitmap bitmap, int, int) {
  if (!handle) return PRN_ERR_NO_JOB;
  return PrintBitmap(AsLink(handle), bitmap);
}

QY_DRIVER_ENTRY int PrnDrawLogo(PrnJob handle, int, int, int, int, const WCHAR* logoId) {
  if (!handle) return PRN_ERR_NO_JOB;
  return PrintLogo(AsLink(handle), static_cast<uint8_t>(LeadingInteger(quillory::WideView(logoId)) & 0xFF));
}

QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob handle, int, int y, const int* barcodeType, const WCHAR* data, int height,
                                   int narrowWidth, int wideWidth, int textVisible) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (!barcodeType || !quillory::IsSupportedBarcodeType(*barcodeType)) return PRN_ERR_BAD_OPTION;
  return quillory::LinkResult(quillory::SendBarcode(AsLink(handle), *barcodeType, y,
                                                    quillory::ToCodePage(quillory::WideView(data)), height,
                                                    narrowWidth, wideWidth, textVisible));
}

QY_DRIVER_ENTRY int PrnSetFont(PrnJob handle, int pointSize, const WCHAR*) {
  if (!handle) return PRN_ERR_NO_JOB;
  SetPointSize(AsLink(handle), pointSize);
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnSetFontEx(PrnJob handle, PrnFontEx* font) {
  if (!handle || !font) return PRN_OK;
  // (Not through PrnSetFont: by its exported name it could reach the print
  // manager's function instead of this driver's.)
  if (font->fontSizeType == 0)
    SetPointSize(AsLink(handle), font->fontSize);
  else
    SetNativeSize(AsLink(handle), *font);
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetCharHeight(PrnJob handle, int* height) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (height) *height = LineHeight(AsLink(handle)->sizeCode);
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetCharsWidth(PrnJob handle, const WCHAR* text, int count, int* width) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (width) *width = quillory::FixedPitchWidth(text, count, CharacterWidth(AsLink(handle)->sizeCode));
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetPageExtent(PrnJob handle, int* width, int* height) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (width) *width = kLineDots;
  if (height) *height = kPageHeight;
  return PRN_OK;
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  *cap = PrnPrintCap{0, 0, 0, kResolution, kResolution, 0};
  return PRN_OK;
}

// The port library's own result, untranslated.
QY_DRIVER_ENTRY int PrnRead(PrnJob handle, unsigned char* buffer, int* length, int timeoutMs) {
  if (!handle) return PRN_ERR_NO_JOB;
  return OutLibRcvData(AsLink(handle)->port, buffer, length, timeoutMs);
}

QY_DRIVER_ENTRY void* PrnGetDeviceContext(PrnJob) { return nullptr; }

// Not available in the printer's own command mode.
QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob, QyBitmap, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawLine(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangle(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangleFrame(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnSetOrientation(PrnJob, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnSetFontOptions(PrnJob, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnGetPrinterStatus(PrnJob, int*) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnSetOption(PrnJob, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnReadMagCard(PrnJob, int, int, int, int, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
