#pragma once
// Spreadsheets and ".psw" documents, printed and listed through the
// renderer's CVellumDoc class, as the office application does.
#include <string>
#include <vector>

namespace quillory::cli {

// A spreadsheet by its name (".pxl", ".ods", ".xlsx", ".csv", ".gnumeric")
// or by its content (a zip or gzip archive); a document by ".psw".
bool LooksLikeSpreadsheet(const std::string& path, const std::string& bytes);
bool LooksLikeDocument(const std::string& path);

// The file `quillory print` was given: the first argument that is not an
// option or an option's value; empty when there is none.
std::string PrintedFileArgument(int argc, char** argv);

struct OfficePrint {
  bool printed = false;   // the file went to the printer
  bool graphical = false; // on a printer that draws its pages
};

// `quillory print SPREADSHEET|DOCUMENT.psw [options]`: the exit status.
int RunPrintOffice(int argc, char** argv, OfficePrint* done);

struct SheetEntry {
  std::string name;
  int rows = 0;
  int columns = 0;
};

// The sheets of a spreadsheet (CVellumDoc::Init and LoadSheetInfo): 0, or
// the renderer's result with what was wrong in *problem.
int ListSheets(const std::string& path, std::vector<SheetEntry>* sheets, std::string* problem);

} // namespace quillory::cli
