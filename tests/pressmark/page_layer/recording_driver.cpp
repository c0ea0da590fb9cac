// A text driver plug-in for the page-layer and rectangle tests: it measures
// with a fixed pitch, records everything it is asked to print and answers
// as the test configures it.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "tests/pressmark/page_layer/recording_driver_state.h"

namespace {
// One state and one job for the whole library. Opening does not reset the state, so metrics set
// before PagOpenByConfig stay in force.
RecordingDriverState g_state;
int g_job = 0;

// Notes the entry by name, in call order. The measuring entries do not call it, so calls lists no
// queries.
void Record(const char* entry) { g_state.calls.emplace_back(entry); }

// Counts the characters before the terminator; a null text has length 0.
size_t Length(const WCHAR* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}
} // namespace

// Hands out the live object, not a copy: a test can change answers while a job is open, but the
// pointer is valid only as long as the library stays loaded.
QY_DRIVER_ENTRY RecordingDriverState* GetRecordingDriverState() { return &g_state; }

QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString*, QyString*, QyStringList*, QyStringList*, QyStringList*) { return 0; }

QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* job) {
  Record("PrnOpenByConfig");
  *job = &g_job;
  return 0;
}

QY_DRIVER_ENTRY int PrnClose(PrnJob job) {
  Record("PrnClose");
  return job == &g_job ? 0 : PRN_ERR_NO_JOB;
}

QY_DRIVER_ENTRY int PrnNewPage(PrnJob) {
  Record("PrnNewPage");
  // The form feed is recorded even when newPageResult reports an error.
  g_state.stream += '\f';
  return g_state.newPageResult;
}

QY_DRIVER_ENTRY int PrnWrite(PrnJob, const unsigned char* bytes, int length) {
  Record("PrnWrite");
  // Failed calls are counted as well. With failWritesFrom at 2, calls 0 and 1 reach the stream,
  // while call 2 and later ones return PRN_ERR_PORT and add nothing; a negative value turns
  // failing off.
  int index = g_state.writes++;
  if (g_state.failWritesFrom >= 0 && index >= g_state.failWritesFrom) return PRN_ERR_PORT;
  g_state.stream.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  return 0;
}

QY_DRIVER_ENTRY int PrnDrawChars(PrnJob, const WCHAR* text, int x, int y) {
  Record("PrnDrawChars");
  // A refused call appears in calls but not in draws.
  if (g_state.drawCharsResult != 0) return g_state.drawCharsResult;
  g_state.draws.push_back({text ? text : u"", x, y});
  return 0;
}

QY_DRIVER_ENTRY int PrnGetPageExtent(PrnJob, int* width, int* height) {
  *width = g_state.pageWidth;
  *height = g_state.pageHeight;
  return 0;
}

QY_DRIVER_ENTRY int PrnSetFont(PrnJob, int, const WCHAR*) {
  Record("PrnSetFont");
  return g_state.setFontResult;
}

QY_DRIVER_ENTRY int PrnSetFontOptions(PrnJob, int, int, int) {
  Record("PrnSetFontOptions");
  return 0;
}

QY_DRIVER_ENTRY int PrnGetCharHeight(PrnJob, int* height) {
  if (g_state.charHeightResult != 0) return g_state.charHeightResult;
  *height = g_state.charHeight;
  return 0;
}

QY_DRIVER_ENTRY int PrnGetCharsWidth(PrnJob, const WCHAR* text, int count, int* width) {
  size_t length = Length(text);
  // Limits count to 0 up to the text length, so at pitch 10 "abc" measures 30 even for a count of
  // 5.
  size_t counted = count < 0 ? 0 : (static_cast<size_t>(count) < length ? static_cast<size_t>(count) : length);
  *width = g_state.pitch * static_cast<int>(counted);
  return 0;
}

QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob, PrnPrintCap* cap) {
  *cap = PrnPrintCap{static_cast<uint8_t>(g_state.graphical ? 1 : 0), static_cast<uint8_t>(g_state.rasterPage ? 1 : 0),
                     0xFF, 203, 203, 1};
  return 0;
}

QY_DRIVER_ENTRY int PrnSetOption(PrnJob, int option, int value) {
  Record("PrnSetOption");
  // The pair is kept even if the answer is an error, so a test can see which options were tried.
  g_state.options.emplace_back(option, value);
  return g_state.setOptionResult;
}

QY_DRIVER_ENTRY void* PrnGetDeviceContext(PrnJob) { return nullptr; }
// These entries refuse without recording anything, so such calls leave no trace in the state.
QY_DRIVER_ENTRY int PrnDrawBitmapStretch(PrnJob, QyBitmap, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawLine(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangle(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnDrawRectangleFrame(PrnJob, int, int, int, int) { return PRN_ERR_NOT_SUPPORTED; }
QY_DRIVER_ENTRY int PrnSetOrientation(PrnJob, int) { return PRN_ERR_NOT_SUPPORTED; }

QY_DRIVER_ENTRY int PrnDrawLogo(PrnJob, int x, int y, int, int, const WCHAR*) {
  Record("PrnDrawLogo");
  // The marker stands in the text field, so logos, bitmaps and barcodes keep their place in order
  // among the texts drawn.
  g_state.draws.push_back({u"<logo>", x, y});
  return 0;
}

QY_DRIVER_ENTRY int PrnDrawBitmap(PrnJob, QyBitmap, int x, int y) {
  Record("PrnDrawBitmap");
  if (g_state.drawBitmapResult != 0) return g_state.drawBitmapResult;
  g_state.draws.push_back({u"<bitmap>", x, y});
  return 0;
}

QY_DRIVER_ENTRY int PrnDrawBarCode(PrnJob, int x, int y, const int* type, const WCHAR* data, int, int, int, int) {
  Record("PrnDrawBarCode");
  if (g_state.drawBarCodeResult != 0) return g_state.drawBarCodeResult;
  g_state.draws.push_back({u"<barcode>", x, y});
  // A null type is stored as -1 and null data as an empty text. Each accepted barcode adds one
  // entry to draws and one here.
  g_state.barcodes.emplace_back(type ? *type : -1, data ? data : u"");
  return 0;
}
