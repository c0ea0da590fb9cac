#pragma once
// The contract between the print manager and every printer-driver library:
// result codes, the job handle, the records that cross the boundary and the
// signatures of the exported entries. A driver exports each entry under
// exactly its name (DrvGetDriverInfo, PrnOpenByConfig, ...).
#include "platform/types.h"
#include "platform/graphics/bitmap.h"
#include "platform/string_list.h"
#include <stddef.h>
#include <stdint.h>

// Result codes of every driver entry and every Prn* / Pag* function.
enum {
  PRN_OK = 0,
  PRN_ERR_NO_JOB = 1,
  PRN_ERR_NOT_OPEN = 2,
  PRN_ERR_ALREADY_OPEN = 3,
  PRN_ERR_FAILED = 5,
  PRN_ERR_PORT = 7,
  PRN_ERR_NOT_SUPPORTED = 9,
  PRN_ERR_BAD_OPTION = 10,
  PRN_ERR_LOAD_DRIVER = 13,
  PRN_ERR_DEVICE = 17,
  PRN_ERR_NO_REPLY = 21,
  PRN_ERR_PORT_OTHER = 23,
  PRN_STATUS_OFFLINE = 100,
  PRN_STATUS_PAPER_OUT = 101,
  PRN_STATUS_PAPER_JAM = 102,
  PRN_STATUS_COVER_OPEN = 103,
  PRN_STATUS_TIMEOUT = 104,
  PRN_STATUS_CANCELLED = 105
};

// The job handle: an opaque pointer to a driver-owned job record whose first
// field is the port handle of the port library.
typedef void* PrnJob;

// Orientation values of PrnSetOrientation.
enum { PRN_PORTRAIT = 0, PRN_LANDSCAPE = 1 };

// Capability record filled by PrnGetPrintCap.
typedef struct PrnPrintCap {
  uint8_t graphical;
  uint8_t rasterPage;
  uint32_t capabilityMask;
  uint32_t xResolution;
  uint32_t yResolution;
  uint8_t capabilityFlag;
} PrnPrintCap;

// Extended font record passed to PrnSetFontEx. Not const: a driver may
// rewrite it in its own units (drv-oneil-8i does).
typedef struct PrnFontEx {
  WCHAR typeface[52];
  int32_t fontSizeType;
  int32_t fontSize;
  int32_t widthMult;
  int32_t heightMult;
  int32_t bold;
  int32_t italics;
  int32_t underline;
} PrnFontEx;

#ifdef __cplusplus
static_assert(sizeof(PrnPrintCap) == 20, "PrnPrintCap layout");
static_assert(offsetof(PrnPrintCap, capabilityMask) == 4, "PrnPrintCap layout");
static_assert(offsetof(PrnPrintCap, capabilityFlag) == 16, "PrnPrintCap layout");
static_assert(sizeof(PrnFontEx) == 104 + 7 * 4, "PrnFontEx layout");
#endif

// Signatures of the 21 entries every driver exports ...
typedef int (*PFN_DrvGetDriverInfo)(QyString* printerName, QyString* version, QyStringList* papers,
                                    QyStringList* margins, QyStringList* modes);
typedef int (*PFN_PrnOpenByConfig)(PrnJob* job);
typedef int (*PFN_PrnClose)(PrnJob job);
typedef int (*PFN_PrnNewPage)(PrnJob job);
typedef int (*PFN_PrnDrawBitmap)(PrnJob job, QyBitmap bitmap, int x, int y);
typedef int (*PFN_PrnDrawBitmapStretch)(PrnJob job, QyBitmap bitmap, int x, int y, int width, int height);
typedef int (*PFN_PrnDrawChars)(PrnJob job, const WCHAR* text, int x, int y);
typedef int (*PFN_PrnWrite)(PrnJob job, const unsigned char* bytes, int length);
typedef int (*PFN_PrnDrawLine)(PrnJob job, int x1, int y1, int x2, int y2);
typedef int (*PFN_PrnDrawRectangle)(PrnJob job, int x1, int y1, int x2, int y2);
typedef int (*PFN_PrnDrawRectangleFrame)(PrnJob job, int x1, int y1, int x2, int y2);
typedef int (*PFN_PrnGetPageExtent)(PrnJob job, int* width, int* height);
typedef int (*PFN_PrnSetFont)(PrnJob job, int pointSize, const WCHAR* faceName);
typedef int (*PFN_PrnSetOrientation)(PrnJob job, int orientation);
typedef int (*PFN_PrnGetCharHeight)(PrnJob job, int* height);
typedef int (*PFN_PrnGetCharsWidth)(PrnJob job, const WCHAR* text, int count, int* width);
typedef int (*PFN_PrnSetFontOptions)(PrnJob job, int italic, int bold, int underline);
typedef int (*PFN_PrnGetPrintCap)(PrnJob job, PrnPrintCap* cap);
typedef int (*PFN_PrnDrawLogo)(PrnJob job, int x, int y, int scaleX, int scaleY, const WCHAR* logoId);
typedef int (*PFN_PrnDrawBarCode)(PrnJob job, int x, int y, const int* barcodeType, const WCHAR* data,
                                  int height, int narrowWidth, int wideWidth, int textVisible);
// Returns the page's drawing context (a platform graphics context), or null.
typedef void* (*PFN_PrnGetDeviceContext)(PrnJob job);

// ... and the five optional ones.
typedef int (*PFN_PrnGetPrinterStatus)(PrnJob job, int* status);
typedef int (*PFN_PrnSetOption)(PrnJob job, int option, int value);
typedef int (*PFN_PrnSetFontEx)(PrnJob job, PrnFontEx* font);
typedef int (*PFN_PrnRead)(PrnJob job, unsigned char* buffer, int* length, int timeoutMs);
typedef int (*PFN_PrnReadMagCard)(PrnJob job, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
