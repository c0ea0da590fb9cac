#pragma once
// The sheets of a spreadsheet, listed through the renderer's CVellumDoc
// class, as the office application does.
#include <string>
#include <vector>

namespace quillory::cli {

struct SheetEntry {
  std::string name;
  int rows = 0;
  int columns = 0;
};

// The sheets of a spreadsheet (CVellumDoc::Init and LoadSheetInfo): 0, or
// the renderer's result with what was wrong in *problem.
int ListSheets(const std::string& path, std::vector<SheetEntry>* sheets, std::string* problem);

} // namespace quillory::cli
