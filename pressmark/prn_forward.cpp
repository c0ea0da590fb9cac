// The Prn* functions that carry a call straight to the bound driver.
//
// With no driver bound a call answers PRN_ERR_NOT_OPEN; an entry the driver
// does not export answers PRN_ERR_NOT_SUPPORTED, except where a fixed
// substitute applies (PrnSetOption answers PRN_ERR_BAD_OPTION).
#include "pressmark/driver_binding.h"
#include "pressmark/pressmark.h"

namespace {

// Arguments travel by value, so an out-pointer reaches the driver as the caller gave it, and on
// either early return nothing is written through it. The library test comes first and decides the
// answer whatever the entry holds.
template <typename Fn, typename... Args> int Forward(Fn entry, Args... args) {
  if (!quillory::CurrentDriver().library) return PRN_ERR_NOT_OPEN;
  if (!entry) return PRN_ERR_NOT_SUPPORTED;
  return entry(args...);
}

// Looked up afresh on each use and not kept, so a call follows whatever binding is current by
// then.
const quillory::DriverBinding& D() { return quillory::CurrentDriver(); }

} // namespace

int PrnNewPage(PrnJob job) { return Forward(D().PrnNewPage, job); }
int PrnDrawChars(PrnJob job, const WCHAR* text, int x, int y) {
  // PrnPrintInRect draws its lines through here, empty ones included.
  return Forward(D().PrnDrawChars, job, text ? text : u"", x, y);
}
int PrnWrite(PrnJob job, const unsigned char* bytes, int length) { return Forward(D().PrnWrite, job, bytes, length); }
int PrnDrawLine(PrnJob job, int x1, int y1, int x2, int y2) { return Forward(D().PrnDrawLine, job, x1, y1, x2, y2); }
int PrnDrawRectangle(PrnJob job, int x1, int y1, int x2, int y2) {
  return Forward(D().PrnDrawRectangle, job, x1, y1, x2, y2);
}
int PrnDrawRectangleFrame(PrnJob job, int x1, int y1, int x2, int y2) {
  return Forward(D().PrnDrawRectangleFrame, job, x1, y1, x2, y2);
}
int PrnGetPageExtent(PrnJob job, int* width, int* height) {
  return Forward(D().PrnGetPageExtent, job, width, height);
}
int PrnSetFont(PrnJob job, int pointSize, const WCHAR* faceName) {
  return Forward(D().PrnSetFont, job, pointSize, faceName ? faceName : u"");
}
int PrnSetFontEx(PrnJob job, PrnFontEx* font) { return Forward(D().PrnSetFontEx, job, font); }
int PrnSetOrientation(PrnJob job, int orientation) { return Forward(D().PrnSetOrientation, job, orientation); }
// After a failure the caller must go by the result and not by *height; the rectangle layout then
// keeps a character height of 0.
int PrnGetCharHeight(PrnJob job, int* height) { return Forward(D().PrnGetCharHeight, job, height); }
int PrnGetCharsWidth(PrnJob job, const WCHAR* text, int count, int* width) {
  // The rectangle layout measures every token through this call and takes a failed measurement as
  // width 0.
  return Forward(D().PrnGetCharsWidth, job, text ? text : u"", count, width);
}
int PrnSetFontOptions(PrnJob job, int italic, int bold, int underline) {
  // Italic comes before bold, as in PrintCalls::setFontOptions. All three are plain ints, so the
  // compiler would not notice a swap.
  return Forward(D().PrnSetFontOptions, job, italic, bold, underline);
}
int PrnGetPrintCap(PrnJob job, PrnPrintCap* cap) { return Forward(D().PrnGetPrintCap, job, cap); }
int PrnDrawLogo(PrnJob job, int x, int y, int scaleX, int scaleY, const WCHAR* logoId) {
  return Forward(D().PrnDrawLogo, job, x, y, scaleX, scaleY, logoId ? logoId : u"");
}
int PrnDrawBarCode(PrnJob job, int x, int y, const int* barcodeType, const WCHAR* data, int height, int narrowWidth,
                   int wideWidth, int textVisible) {
  return Forward(D().PrnDrawBarCode, job, x, y, barcodeType, data ? data : u"", height, narrowWidth, wideWidth,
                 textVisible);
}
void* PrnGetDeviceContext(PrnJob job) {
  // Forward answers with int codes, which do not fit a pointer result. No driver and no such entry
  // both give null, so a caller can't tell them apart.
  if (!D().library || !D().PrnGetDeviceContext) return nullptr;
  return D().PrnGetDeviceContext(job);
}
int PrnGetPrinterStatus(PrnJob job, int* status) { return Forward(D().PrnGetPrinterStatus, job, status); }
int PrnSetOption(PrnJob job, int option, int value) {
  int result = Forward(D().PrnSetOption, job, option, value);
  // Only this one code is translated: PRN_ERR_NOT_OPEN passes through unchanged, while a
  // PRN_ERR_NOT_SUPPORTED that the driver itself returns is also turned into PRN_ERR_BAD_OPTION.
  return result == PRN_ERR_NOT_SUPPORTED ? PRN_ERR_BAD_OPTION : result;
}
int PrnRead(PrnJob job, unsigned char* buffer, int* length, int timeoutMs) {
  return Forward(D().PrnRead, job, buffer, length, timeoutMs);
}
int PrnReadMagCard(PrnJob job, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  return Forward(D().PrnReadMagCard, job, a1, a2, a3, a4, a5, a6, a7, a8);
}
