/*
 * Lists a spreadsheet's sheets by asking the renderer for its records and copying them into plain
 * entries. When the renderer answers 1, the file is read a second time, only to learn the reason.
 */
#include "tools/quillory/office_job.h"

#include "interfaces/vellum.h"
#include "platform/text.h"
#include "vellum/print/sheet_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace quillory::cli {

namespace {

std::u16string AbsoluteWide(const std::string& path) {
  // The error code overload keeps a path that cannot be made absolute from throwing.
  std::error_code ec;
  return FromUtf8(std::filesystem::absolute(path, ec).string());
}

// Why the loader refused the file, for the message.
std::string LoadProblem(const std::string& path) {
  vellum::Workbook book;
  const vellum::LoadOutcome outcome = vellum::ReadSpreadsheetFile(path, &book);
  return outcome.ok() ? std::string() : outcome.reason;
}

} // namespace

int ListSheets(const std::string& path, std::vector<SheetEntry>* sheets, std::string* problem) {
  SheetInfoType* records = nullptr;
  int count = 0;
  int result = 0;
  {
    // The document is gone before the records are read; they are a separate allocation that this
    // function frees.
    CVellumDoc doc;
    result = doc.Init(AbsoluteWide(path).c_str());
    if (result == 0) result = doc.LoadSheetInfo(&records, &count);
  }
  for (int i = 0; i < count; ++i) {
    const WCHAR* name = records[i].name;
    // A name that fills all 64 units has no terminator, so the search stops at 64.
    sheets->push_back({ToUtf8(std::u16string_view(name, static_cast<size_t>(std::find(name, name + 64, 0) - name))),
                       records[i].rowCount, records[i].columnCount});
  }
  std::free(records);
  if (result == 1) *problem = LoadProblem(path);
  return result;
}

} // namespace quillory::cli
