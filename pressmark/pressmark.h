#pragma once
// The print manager (libpressmark.so): what applications link against to
// print. The Prn* functions carry each call to the driver library that
// "prnt.cfg" names; the Pag* functions lay out lines and paragraphs on top of
// them. Every function returns a result code (PRN_OK, ...).
#include "drivers/common/driver_contract.h"
#include "platform/export.h"

// Text laid out in a rectangle (PrnPrintInRect), in printer dots.
typedef struct PrnTextRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height; // in: the height available, 0 = measure only; out: the height used
} PrnTextRect;

// An image file to print (PrnPrintImage).
typedef struct PrnImageSpec {
  uint32_t size; // sizeof(PrnImageSpec), 556
  WCHAR fileName[260];
  int32_t x;
  int32_t y;
  int32_t width;  // -1: the image's own
  int32_t height; // -1: the image's own; on return the height used
  int32_t reservedField;
  int32_t bitDepthScaleMethod; // PRN_IMAGE_EVERY_COLOUR_BLACK, PRN_IMAGE_THRESHOLD or PRN_IMAGE_DITHER
  int32_t flags; // PRN_IMAGE_MEASURE_ONLY
  uint8_t padding[4];
} PrnImageSpec;

enum { PRN_IMAGE_MEASURE_ONLY = 1 };

// How a picture becomes one bit per dot (PrnImageSpec.bitDepthScaleMethod).
// Any other value is taken as 0.
enum {
  // Every dot that is not pure white prints; scaling picks the nearest dot.
  PRN_IMAGE_EVERY_COLOUR_BLACK = 0,
  // Dots darker than mid-grey print; scaling averages the dots it merges.
  PRN_IMAGE_THRESHOLD = 1,
  // Error diffusion (Floyd-Steinberg): shades of grey become densities of
  // black dots, so photographs keep their tones; scaling averages.
  PRN_IMAGE_DITHER = 2
};

#ifdef __cplusplus
static_assert(sizeof(PrnTextRect) == 16, "PrnTextRect layout");
static_assert(sizeof(PrnImageSpec) == 556, "PrnImageSpec layout");
#endif

// Opening and closing a job.
QY_EXPORT int PrnOpenByConfig(PrnJob* job);
QY_EXPORT int PrnOpenByConfigWait(PrnJob* job, int attempts, int delaySeconds);
QY_EXPORT int PrnClose(PrnJob job);

// Forwarded to the driver.
QY_EXPORT int PrnNewPage(PrnJob job);
QY_EXPORT int PrnDrawChars(PrnJob job, const WCHAR* text, int x, int y);
QY_EXPORT int PrnWrite(PrnJob job, const unsigned char* bytes, int length);
QY_EXPORT int PrnDrawLine(PrnJob job, int x1, int y1, int x2, int y2);
QY_EXPORT int PrnDrawRectangle(PrnJob job, int x1, int y1, int x2, int y2);
QY_EXPORT int PrnDrawRectangleFrame(PrnJob job, int x1, int y1, int x2, int y2);
QY_EXPORT int PrnGetPageExtent(PrnJob job, int* width, int* height);
QY_EXPORT int PrnSetFont(PrnJob job, int pointSize, const WCHAR* faceName);
QY_EXPORT int PrnSetFontEx(PrnJob job, PrnFontEx* font);
QY_EXPORT int PrnSetOrientation(PrnJob job, int orientation);
QY_EXPORT int PrnGetCharHeight(PrnJob job, int* height);
QY_EXPORT int PrnGetCharsWidth(PrnJob job, const WCHAR* text, int count, int* width);
QY_EXPORT int PrnSetFontOptions(PrnJob job, int italic, int bold, int underline);
QY_EXPORT int PrnGetPrintCap(PrnJob job, PrnPrintCap* cap);
QY_EXPORT int PrnGetPrintCapExt(PrnPrintCap* cap);
QY_EXPORT int PrnDrawLogo(PrnJob job, int x, int y, int scaleX, int scaleY, const WCHAR* logoId);
QY_EXPORT int PrnDrawBarCode(PrnJob job, int x, int y, const int* barcodeType, const WCHAR* data, int height,
                             int narrowWidth, int wideWidth, int textVisible);
QY_EXPORT void* PrnGetDeviceContext(PrnJob job);
QY_EXPORT int PrnGetPrinterStatus(PrnJob job, int* status);
QY_EXPORT int PrnSetOption(PrnJob job, int option, int value);
QY_EXPORT int PrnRead(PrnJob job, unsigned char* buffer, int* length, int timeoutMs);
QY_EXPORT int PrnReadMagCard(PrnJob job, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);

// Images and bitmaps.
QY_EXPORT int PrnPrintImage(PrnJob job, PrnImageSpec* spec);
QY_EXPORT int PrnDrawBitmap(PrnJob job, QyBitmap bitmap, int x, int y);
QY_EXPORT int PrnDrawBitmapStretch(PrnJob job, QyBitmap bitmap, int x, int y, int width, int height);

// Text flowed into a rectangle.
QY_EXPORT int PrnPrintInRect(PrnJob job, const WCHAR* text, const WCHAR** unprinted, PrnTextRect* rect);

// The page layer.
QY_EXPORT int PagOpenByConfig(PrnJob* job);
QY_EXPORT int PagOpenByConfigWait(PrnJob* job, int attempts, int delaySeconds);
QY_EXPORT int PagClose(PrnJob job);
QY_EXPORT int PagPrintText(PrnJob job, const WCHAR* text);
QY_EXPORT int PagPrintLine(PrnJob job, const WCHAR* text);
QY_EXPORT int PagPrintParagraph(PrnJob job, const WCHAR** text, int tabSize, int* pageFull);
QY_EXPORT int PagNewLine(PrnJob job);
QY_EXPORT int PagNewPage(PrnJob job);
QY_EXPORT int PagSetFont(PrnJob job, int pointSize, const WCHAR* faceName);
QY_EXPORT int PagSetFontEx(PrnJob job, PrnFontEx* font);
QY_EXPORT int PagSetFontOptions(PrnJob job, int italic, int bold, int underline);
QY_EXPORT int PagWrite(PrnJob job, const unsigned char* bytes, int length);
QY_EXPORT int PagGetPageExtent(PrnJob job, int* width, int* height);
QY_EXPORT int PagGetPrintCap(PrnJob job, PrnPrintCap* cap);
QY_EXPORT int PagGetInfo(PrnJob job, int kind, int* value);
QY_EXPORT int PagSetOption(PrnJob job, int option, int value);
QY_EXPORT int PagPrintLineJustified(PrnJob job, const WCHAR* text, int justification);
QY_EXPORT int PagDrawLogo(PrnJob job, int scaleX, int scaleY, const WCHAR* logoId);
QY_EXPORT int PagBarCode(PrnJob job, const int* barcodeType, const WCHAR* data, int height, int narrowWidth,
                         int wideWidth, int textVisible);
QY_EXPORT int PagDrawBitmapStretch(PrnJob job, QyBitmap bitmap, int width, int height);
QY_EXPORT int PagPrintImage(PrnJob job, PrnImageSpec* spec);
QY_EXPORT int PagGetPrinterStatus(PrnJob job, int* status);
QY_EXPORT int PagRead(PrnJob job, unsigned char* buffer, int* length, int timeoutMs);
QY_EXPORT int PagReadMagCard(PrnJob job, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
QY_EXPORT int PagPrintPage(const WCHAR* text);
