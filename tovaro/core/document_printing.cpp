/*
 * Wraps the renderer for the print dialogs: each call converts the path to UTF-16, works on its
 * own CVellumDoc and passes the result to ShowPrintResult. The inner blocks destroy the renderer
 * object before the result is shown.
 */
#include "tovaro/core/document_printing.h"

#include "platform/text.h"
#include "tovaro/core/print_result.h"

#include <cstdio>

namespace quillory::tovaro {

std::string SheetEntryText(const SheetInfoType& sheet) {
  // The length is bounded by the array, so a name that fills it without a terminating zero is read
  // correctly.
  size_t length = 0;
  while (length < std::size(sheet.name) && sheet.name[length]) ++length;
  const std::string name = ToUtf8(std::u16string_view(sheet.name, length));
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "   %3d %3d", sheet.rowCount, sheet.columnCount);
  // The name is padded by characters, not bytes, so a name with accents
  // lines up like any other.
  std::string text = name;
  // A 5-character name gets 12 spaces; one of 17 or more is neither padded nor cut.
  if (length < 17) text.append(17 - length, ' ');
  return text + numbers;
}

int LoadSheetList(const std::string& path, SheetList* list) {
  list->sheets.reset();
  list->count = 0;
  const std::u16string wide = FromUtf8(path);
  int result = 0;
  {
    CVellumDoc doc;
    result = doc.Init(wide.c_str());
    if (result == 0) {
      SheetInfoType* sheets = nullptr;
      int count = 0;
      result = doc.LoadSheetInfo(&sheets, &count);
      // Takes ownership before the result is looked at, so an array handed back with an error is
      // freed too.
      list->sheets.reset(sheets);
      list->count = result == 0 && sheets ? count : 0;
    }
  }
  ShowPrintResult(result);
  return result;
}

int PrintSheet(const std::string& path, int sheetIndex, const PrintPrefsType& prefs) {
  const std::u16string wide = FromUtf8(path);
  int result = 0;
  {
    CVellumDoc doc;
    result = doc.Init(wide.c_str());
    if (result == 0) result = doc.Print(sheetIndex, prefs, kProgressRect);
  }
  ShowPrintResult(result);
  return result;
}

int PrintDocumentFile(const std::string& path, const PrintPrefsType& prefs) {
  const std::u16string wide = FromUtf8(path);
  int result = 0;
  {
    CVellumDoc doc;
    // This overload takes the path itself, so no Init comes first.
    result = doc.Print(wide.c_str(), prefs, kProgressRect);
  }
  ShowPrintResult(result);
  return result;
}

} // namespace quillory::tovaro
