#pragma once
// The document renderer (libvellum.so): prints report markup files,
// spreadsheet files (".pxl") and document files (".psw"). Every operation
// returns 0 when the output reached the printer; 100-105 are the printer
// states of the driver result table, 1 a file that cannot be opened, 3 a
// printer connection error, 5 an unsupported file type, 8 nothing to print.
#include "platform/export.h"
#include "platform/types.h"
#include <stdint.h>

// Prints a markup file. options: empty, "<NUMCOPIES=%d>" or
// "<PROMPTNUMCOPIES=TRUE>". Returns when printing has ended.
QY_EXPORT int VellumPrintHTMLEx(const WCHAR* path, const WCHAR* options);

#ifdef __cplusplus

// Print options, one byte each: [0] page header (spreadsheet) or file name
// (document); [1] page numbers (document); [2] gridlines (spreadsheet);
// [3] landscape (spreadsheet). The caller reserves 8 bytes.
struct PrintPrefsType {
  uint8_t flags[8];
};
static_assert(sizeof(PrintPrefsType) == 8);

// Where the renderer shows its progress bar.
struct ProgressRectType {
  int32_t left, top, width, height;
};
static_assert(sizeof(ProgressRectType) == 16);

// One sheet of a spreadsheet.
struct SheetInfoType {
  WCHAR name[64];
  int32_t rowCount;
  int32_t columnCount;
};
static_assert(sizeof(SheetInfoType) == 136);

// A spreadsheet or document to print; created per print and discarded.
class __attribute__((visibility("default"))) CVellumDoc {
public:
  CVellumDoc();
  ~CVellumDoc();
  CVellumDoc(const CVellumDoc&) = delete;
  CVellumDoc& operator=(const CVellumDoc&) = delete;

  // Opens a spreadsheet file for LoadSheetInfo and Print(sheet).
  int Init(const WCHAR* path);
  // One record per sheet, in order; *sheets is allocated with malloc and
  // released by the caller with free.
  int LoadSheetInfo(SheetInfoType** sheets, int* count);
  // Prints the sheet with this 0-based index (-1: nothing selected).
  int Print(int sheetIndex, const PrintPrefsType& prefs, const ProgressRectType& progress);
  // Prints a document file; no Init first.
  int Print(const WCHAR* path, const PrintPrefsType& prefs, const ProgressRectType& progress);

private:
  void* impl_;
};

#endif
