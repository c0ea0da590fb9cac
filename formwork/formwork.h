#pragma once
// The report builder (QYFormwork.so): an application describes a report as
// a sequence of calls; each call appends a fragment of report markup to a
// file in the documents folder, and FormworkExecute has the renderer
// (VellumPrintHTMLEx) print the file on the configured printer.
//
// Texts are UTF-16 and are written in the device's code page. Alignment is
// 0 left, 1 centre, 2 right. Calls in order: FormworkCreate, optionally
// FormworkSetOption, FormworkBegin, content, FormworkEnd, FormworkExecute,
// FormworkDestroy. Content calls report nothing: a call whose conditions do
// not hold (no text, no open table or row, ...) writes nothing.
#include "platform/export.h"
#include "platform/graphics/bitmap.h"
#include "platform/types.h"

typedef struct FormworkReport FormworkReport;

// Options of FormworkSetOption.
enum {
  FORMWORK_OPTION_NAME = 0,       // value: the report's name (text); its files are kept after printing
  FORMWORK_OPTION_UNDERLINE = 1,  // the next text is underlined
  FORMWORK_OPTION_COPIES = 3,     // value: the number of copies, an integer passed as the pointer
  FORMWORK_OPTION_ASK_COPIES = 4  // ask the user for the number of copies when printing
};

// The configured printer's printable page in dots; 0, or the print
// manager's result when no job can be opened (both sizes are then 0).
QY_EXPORT int FormworkGetPageExtent(int* width, int* height);

// A new report, or null when memory is short.
QY_EXPORT FormworkReport* FormworkCreate(void);
QY_EXPORT void FormworkDestroy(FormworkReport* report);

QY_EXPORT int FormworkBegin(FormworkReport* report, const WCHAR* title);
QY_EXPORT void FormworkSkipLines(FormworkReport* report, unsigned count);
QY_EXPORT void FormworkAddText(FormworkReport* report, const WCHAR* text, int alignment, const WCHAR* face,
                               unsigned pointSize, int bold, int italic);
QY_EXPORT void FormworkAddBitmap(FormworkReport* report, QyBitmap bitmap, int width, int height, int alignment);
// width and height in dots; -1 in either prints the image at its own size.
QY_EXPORT void FormworkAddImage(FormworkReport* report, const WCHAR* path, int width, int height, int alignment);
QY_EXPORT void FormworkBeginTable(FormworkReport* report, unsigned widthPercent, int border);
QY_EXPORT void FormworkEndTable(FormworkReport* report);
QY_EXPORT void FormworkBeginTableRow(FormworkReport* report);
QY_EXPORT void FormworkEndTableRow(FormworkReport* report);
QY_EXPORT void FormworkAddTableCell(FormworkReport* report, const WCHAR* text, unsigned widthPercent, int alignment,
                                    const WCHAR* face, unsigned pointSize, int bold, int italic, int border);
QY_EXPORT void FormworkAddTableCellBitmap(FormworkReport* report, QyBitmap bitmap, int width, int height,
                                          unsigned widthPercent, int alignment, int border);
QY_EXPORT void FormworkAddTableCellImage(FormworkReport* report, const WCHAR* path, int width, int height,
                                         unsigned widthPercent, int alignment, int border);
QY_EXPORT void FormworkAddRaw(FormworkReport* report, const WCHAR* text);
QY_EXPORT void FormworkAddBarcode(FormworkReport* report, const WCHAR* type, const WCHAR* data, int height,
                                  int narrowWidth, int wideWidth, int textVisible);
QY_EXPORT void FormworkAddLogo(FormworkReport* report, const WCHAR* name, int xScale, int yScale);
QY_EXPORT void FormworkPagebreak(FormworkReport* report);
QY_EXPORT void FormworkBeginHeader(FormworkReport* report);
QY_EXPORT void FormworkEndHeader(FormworkReport* report);
QY_EXPORT void FormworkBeginFooter(FormworkReport* report);
QY_EXPORT void FormworkEndFooter(FormworkReport* report);
// value: a WCHAR* for FORMWORK_OPTION_NAME, (const void*)(intptr_t)n for
// FORMWORK_OPTION_COPIES, ignored otherwise.
QY_EXPORT void FormworkSetOption(FormworkReport* report, int option, const void* value);
QY_EXPORT int FormworkEnd(FormworkReport* report);
// Prints the ended report; the renderer's result (0 when it reached the
// printer). The report's files are deleted afterwards unless it was named.
QY_EXPORT int FormworkExecute(FormworkReport* report);
