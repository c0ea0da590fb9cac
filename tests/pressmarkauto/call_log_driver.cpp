// A driver plug-in that answers as its test tells and logs every call with
// its arguments.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "platform/graphics/bitmap.h"
#include "platform/text.h"
#include "tests/pressmarkauto/call_log_driver_state.h"

#include <string>

namespace {

// The single state of this library. Tests reach the same object through GetCallLogDriverState, so
// an answer they set applies from the next call on.
CallLogDriverState g_state;
// Only its address matters: it serves as the job handle, and PrnClose compares against it.
int g_job = 0;

std::string Arg(int value) { return std::to_string(value); }
std::string Arg(const WCHAR* text) { return "\"" + quillory::ToUtf8(quillory::WideView(text)) + "\""; }

// Joins the arguments with commas: PrnDrawLine with 1, 2, 3 and 4 logs "PrnDrawLine(1,2,3,4)", and
// texts appear in quotes. An entry without arguments is logged as its bare name. The return value
// is the result the test chose.
template <typename... Args> int Log(const char* entry, Args... args) {
  std::string line = entry;
  if constexpr (sizeof...(Args) > 0) {
    line += "(";
    bool first = true;
    ((line += (first ? "" : ",") + Arg(args), first = false), ...);
    line += ")";
  }
  g_state.calls.push_back(line);
  return g_state.callResult;
}

} // namespace

QY_DRIVER_ENTRY CallLogDriverState* GetCallLogDriverState() { return &g_state; }

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString*, QyString*, QyStringList*, QyStringList*, QyStringList*) { return 0; }

QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* job) {
  // Logged before the check, so a refused second open shows up too.
  g_state.calls.push_back("PrnOpenByConfig");
  if (*job) return PRN_ERR_ALREADY_OPEN;
  // A failed open can still hand back a job, which lets a test see whether its caller then closes
  // it. With the flag off, *job stays null.
  if (g_state.openResult == 0 || g_state.handBackJobOnFailedOpen) *job = &g_job;
  return g_state.openResult;
}

QY_DRIVER_ENTRY int PrnClose(PrnJob job) {
  g_state.calls.push_back(job == &g_job ? "PrnClose(job)" : "PrnClose(other)");
  return g_state.closeResult;
}

QY_DRIVER_ENTRY int PrnNewPage(PrnJob) { return Log("PrnNewPage"); }
QY_DRIVER_ENTRY int PrnDrawChars(PrnJob, const WCHAR* text, int x, int y) { return Log("PrnDrawChars", text, x, y); }

QY_DRIVER_ENTRY int PrnWrite(PrnJob, const unsigned char* bytes, int length) {
  // The content collects in written across calls, while the log line shows only the length. A null
  // pointer or a length of 0 or less adds no bytes but is still logged.
  if (bytes && length > 0) g_state.written.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  return Log("PrnWrite", length);
}

QY_DRIVER_ENTRY int PrnDrawLine(PrnJob, int x1, int y1, int x2, int y2) { return Log("PrnDrawLine", x1, y1, x2, y2); }
QY_DRIVER_ENTRY int PrnDrawRectangle(PrnJob, int x1, int y1, int x2, int y2) {
  return Log("PrnDrawRectangle", x1, y1, x2, y2);
}
QY_DRIVER_ENTRY int PrnDrawRectangleFrame(PrnJob, int x1, int y1, int x2, int y2) {
  return Log("PrnDrawRectangleFrame", x1, y1, x2, y2);
}

QY_DRIVER_ENTRY int PrnGetPageExtent(PrnJob, int* width, int* height) {
  *width = g_state.pageWidth;
  *height = g_state.pageHeight;
  // The outputs are already set, whatever result Log returns, so a failing call fills them in too.
  return Log("PrnGetPageExtent");
}

QY_DRIVER_ENTRY int PrnSetFont(PrnJob, int pointSize, const WCHAR* face) { return Log("PrnSetFont", pointSize, face); }

QY_DRIVER_ENTRY int PrnSetFontEx(PrnJob, PrnFontEx* f) {
  return Log("PrnSetFontEx", f->typeface, f->fontSizeType, f->fontSize, f->widthMult, f->heightMult, f->bold,
             f->italics, f->underline);
}

QY_DRIVER_ENTRY int PrnSetOrientation(PrnJob, int orientation) { return Log("PrnSetOrientation", orientation); }

QY_DRIVER_ENTRY int PrnGetCharHeight(PrnJob, int* height) {
  *height = g_state.charHeight;
  return Log("PrnGetCharHeight");
}

QY_DRIVER_ENTRY int PrnGetCharsWidth(PrnJob, const WCHAR* text, int count, int* width) {
  // The count is limited to the range from 0 to the text's length: at a pitch of 12, "abc" with a
  // count of 10 measures 36, and with -1 it measures 0. The log keeps the count as passed.
  int length = static_cast<int>(quillory::WideLength(text));
  *width = g_state.pitch * (count < 0 ? 0 : (count < length ? count : length));
  return Log("PrnGetCharsWidth", text, count);
}

QY_DRIVER_ENTRY int PrnSetFontOptions(PrnJob, int italic, int bold, int underline) {
  return Log("PrnSetFontOptions", italic, bold, underline);
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  *cap = g_state.cap;
  return Log("PrnGetPrintCap");
}

QY_DRIVER_ENTRY int PrnDrawLogo(PrnJob, int x, int y, int scaleX, int scaleY, const WCHAR* id) {
  return Log("PrnDrawLogo", x, y, scaleX, scaleY, id);
}

QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int x, int y, const int* type, const WCHAR* data, int height, int narrow,
                                   int wide, int visible) {
  // The type arrives by pointer and is logged by value, so it must not be null.
  return Log("PrnDrawBarCode", x, y, *type, data, height, narrow, wide, visible);
}

QY_DRIVER_ENTRY int PrnDrawBitmap(PrnJob, QyBitmap bitmap, int x, int y) {
  // The log line carries the bitmap's size, which a test can predict, instead of its handle.
  QyBitmapInfo info{};
  qyGetBitmapInfo(bitmap, &info);
  return Log("PrnDrawBitmap", info.width, info.height, x, y);
}

QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob, QyBitmap, int x, int y, int width, int height) {
  return Log("PrnDrawBitmapStretch", x, y, width, height);
}

// Reports no device context and adds nothing to the log.
QY_DRIVER_ENTRY void* PrnGetDeviceContext(PrnJob) { return nullptr; }

QY_DRIVER_ENTRY int PrnGetPrinterStatus(PrnJob, int* status) {
  *status = g_state.status;
  return Log("PrnGetPrinterStatus");
}

QY_DRIVER_ENTRY int PrnSetOption(PrnJob, int option, int value) { return Log("PrnSetOption", option, value); }

// Leaves the buffer and the length untouched, so the caller finds there whatever it put in.
QY_DRIVER_ENTRY int PrnRead(PrnJob, unsigned char*, int*, int timeoutMs) { return Log("PrnRead", timeoutMs); }

QY_DRIVER_ENTRY int PrnReadMagCard(PrnJob, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  return Log("PrnReadMagCard", a1, a2, a3, a4, a5, a6, a7, a8);
}
