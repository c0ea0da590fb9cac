// A driver plug-in for the print manager's tests: every entry records its
// call and answers what the test asked for. Built twice: with the optional
// entries (test-driver-full) and without them (test-driver-minimal).
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "tests/pressmark/core/test_driver_state.h"

#include <cstring>

namespace {
// The single record that the entries below write to. Reset() assigns over it in place, so a
// pointer fetched once through GetTestDriverState stays good across resets while the library is
// loaded.
TestDriverState g_state;
int g_jobToken = 0; // the address handed out as the job handle

// Appends the name and a semicolon, so an open, a write and a close read "open;PrnWrite;close;" in
// the order they arrived.
int Record(const char* entry) {
  g_state.calls += entry;
  g_state.calls += ';';
  return 0;
}
} // namespace

QY_DRIVER_ENTRY TestDriverState* GetTestDriverState() { return &g_state; }

// Leaves no trace in calls, so querying the driver's description does not disturb a test that
// compares the whole call string.
QY_DRIVER_ENTRY int DrvGetDriverInfo(QyString* name, QyString* version, QyStringList* papers, QyStringList* margins,
                                     QyStringList* modes) {
  qyStringSet(name, u"Test Printer");
  qyStringSet(version, u"1.0");
  qyStringListAppend(papers, u"Test paper");
  qyStringListAppend(margins, u"0");
  qyStringListAppend(modes, u"Standard");
  return 0;
}

QY_DRIVER_ENTRY int PrnOpenByConfig(PrnJob* job) {
  Record("open");
  ++g_state.opens;
  // Results are used up from the front: with {5, 0} the first open answers 5, the second 0, and
  // later ones 0 because the list is empty.
  int result = g_state.openResults.empty() ? 0 : g_state.openResults.front();
  if (!g_state.openResults.empty()) g_state.openResults.erase(g_state.openResults.begin());
  // A failing open can still hand out a job, which lets a test see what the caller does with it.
  // With the flag off, *job is left untouched.
  if (result == 0 || g_state.handBackJobOnFailure) *job = &g_jobToken;
  return result;
}

// Counts and records the call before checking the handle, so a close with a wrong job still shows
// up. The answer depends on the handle alone, not on g_state.result.
QY_DRIVER_ENTRY int PrnClose(PrnJob job) {
  Record("close");
  ++g_state.closes;
  return job == &g_jobToken ? 0 : PRN_ERR_NO_JOB;
}

// The parameter list is passed in its own parentheses so that its commas stay within one macro
// argument. args_used runs before the call is recorded; left empty, it becomes a lone semicolon.
#define SIMPLE_ENTRY(name, params, args_used)                                                                  \
  QY_DRIVER_ENTRY int name params {                                                                            \
    args_used;                                                                                                 \
    Record(#name);                                                                                             \
    return g_state.result;                                                                                     \
  }

SIMPLE_ENTRY(PrnNewPage, (PrnJob), )
QY_DRIVER_ENTRY int PrnDrawBitmap(PrnJob, QyBitmap bitmap, int x, int y) {
  Record("PrnDrawBitmap");
  QyBitmapInfo info{};
  // If the bitmap cannot be described, the fields of the previous bitmap stay as they were and the
  // entry still answers g_state.result.
  if (qyGetBitmapInfo(bitmap, &info) == 0) {
    g_state.bitmapWidth = info.width;
    g_state.bitmapHeight = info.height;
    g_state.bitmapBitsPerPixel = info.bitsPerPixel;
    g_state.bitmapX = x;
    g_state.bitmapY = y;
    g_state.bitmapRows.clear();
    for (int row = 0; row < info.height; ++row) {
      const unsigned char* bits = qyBitmapRow(bitmap, row);
      // Copies all rowBytes, padding included, so tests can check the bits beyond the width and
      // can read the rows after the caller has deleted the bitmap.
      g_state.bitmapRows.emplace_back(bits, bits + info.rowBytes);
    }
  }
  return g_state.result;
}
SIMPLE_ENTRY(PrnDrawBitmapStretch, (PrnJob, QyBitmap, int, int, int, int), )
SIMPLE_ENTRY(PrnWrite, (PrnJob, const unsigned char* b, int n), g_state.written.append(reinterpret_cast<const char*>(b), n))
SIMPLE_ENTRY(PrnDrawLine, (PrnJob, int, int, int, int), )
SIMPLE_ENTRY(PrnDrawRectangle, (PrnJob, int, int, int, int), )
SIMPLE_ENTRY(PrnDrawRectangleFrame, (PrnJob, int, int, int, int), )
SIMPLE_ENTRY(PrnSetOrientation, (PrnJob, int), )
SIMPLE_ENTRY(PrnSetFontOptions, (PrnJob, int, int, int), )
SIMPLE_ENTRY(PrnDrawLogo, (PrnJob, int, int, int, int, const WCHAR*), )
SIMPLE_ENTRY(PrnDrawBarCode, (PrnJob, int, int, const int* type, const WCHAR*, int, int, int, int), g_state.lastBarcodeType = type ? *type : -1)

QY_DRIVER_ENTRY int PrnDrawChars(PrnJob, const WCHAR* text, int x, int y) {
  Record("PrnDrawChars");
  // Null is stored as empty text, since a string cannot be assigned from a null pointer.
  g_state.lastText = text ? text : u"";
  g_state.lastX = x;
  g_state.lastY = y;
  return g_state.result;
}
// The extent is filled in even when g_state.result makes the call answer with an error.
QY_DRIVER_ENTRY int PrnGetPageExtent(PrnJob, int* w, int* h) {
  Record("PrnGetPageExtent");
  *w = 1000;
  *h = 2000;
  return g_state.result;
}
QY_DRIVER_ENTRY int PrnSetFont(PrnJob, int size, const WCHAR* face) {
  Record("PrnSetFont");
  // The size shares lastX, and the face lastText, with PrnDrawChars, so check them before the next
  // drawing call overwrites them.
  g_state.lastX = size;
  g_state.lastText = face ? face : u"";
  return g_state.result;
}
QY_DRIVER_ENTRY int PrnGetCharHeight(PrnJob, int* h) {
  Record("PrnGetCharHeight");
  *h = 40;
  return g_state.result;
}
// Every character is 20 wide whatever the text says: a count of 5 gives 100.
QY_DRIVER_ENTRY int PrnGetCharsWidth(PrnJob, const WCHAR*, int count, int* w) {
  Record("PrnGetCharsWidth");
  *w = count * 20;
  return g_state.result;
}
QY_DRIVER_ENTRY int PrnGetPrintCap(PrnJob job, PrnPrintCap* cap) {
  // Records whether a job was passed, so a test can tell a query made without a job from one on an
  // open job.
  Record(job ? "PrnGetPrintCap(job)" : "PrnGetPrintCap(null)");
  *cap = PrnPrintCap{1, 0, 7, 123, 456, 1};
  return 0;
}
QY_DRIVER_ENTRY void* PrnGetDeviceContext(PrnJob) {
  Record("PrnGetDeviceContext");
  return &g_jobToken;
}

#ifdef TEST_DRIVER_OPTIONAL_ENTRIES
QY_DRIVER_ENTRY int PrnGetPrinterStatus(PrnJob, int* status) {
  Record("PrnGetPrinterStatus");
  *status = 0;
  return g_state.result;
}
// Has an answer of its own, so a test can refuse options while the other entries succeed.
QY_DRIVER_ENTRY int PrnSetOption(PrnJob, int, int) {
  Record("PrnSetOption");
  return g_state.setOptionResult;
}
QY_DRIVER_ENTRY int PrnSetFontEx(PrnJob, PrnFontEx*) { return Record("PrnSetFontEx"), g_state.result; }
QY_DRIVER_ENTRY int PrnRead(PrnJob, unsigned char*, int* length, int timeoutMs) {
  Record("PrnRead");
  g_state.lastX = timeoutMs;
  *length = 0;
  return g_state.result;
}
// Of the eight numbers only the first and the last are kept, in lastX and lastY.
QY_DRIVER_ENTRY int PrnReadMagCard(PrnJob, int a1, int, int, int, int, int, int, int a8) {
  Record("PrnReadMagCard");
  g_state.lastX = a1;
  g_state.lastY = a8;
  return g_state.result;
}
#endif
