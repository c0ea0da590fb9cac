#pragma once
// The renderer's calls behind the two print dialogs. Every call is made on
// a fresh renderer object, released right after; a result other than 0 is
// shown with ShowPrintResult.
#include "interfaces/vellum.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace quillory::tovaro {

// Where the renderer draws its progress.
inline constexpr ProgressRectType kProgressRect{10, 130, 210, 20};

// The sheet array the renderer hands back, released with free.
struct SheetList {
  struct Free {
    void operator()(SheetInfoType* sheets) const { std::free(sheets); }
  };
  std::unique_ptr<SheetInfoType, Free> sheets;
  int count = 0;
};

// "%-17s   %3d %3d": name, rows, columns.
std::string SheetEntryText(const SheetInfoType& sheet);

// Opens the spreadsheet and reads its sheets; the result (shown unless 0).
int LoadSheetList(const std::string& path, SheetList* list);
// Prints one sheet (-1: none chosen, passed on as it is); the result, shown.
int PrintSheet(const std::string& path, int sheetIndex, const PrintPrefsType& prefs);
// Prints a document file; the result, shown.
int PrintDocumentFile(const std::string& path, const PrintPrefsType& prefs);

} // namespace quillory::tovaro
