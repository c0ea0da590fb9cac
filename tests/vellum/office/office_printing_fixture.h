#pragma once
// Spreadsheets and documents printed through the renderer's exported class
// on a printer whose stream goes to the file port: the line printer's
// stream read back as pages of text lines, drv-pcl's through its decoder.
#include "tests/support/spreadsheet_writers.h"
#include "tests/vellum/report_printing_fixture.h"

#include <string>
#include <vector>

namespace quillory::test {

struct Prefs {
  bool header = false;      // byte 0: sheet header / file name
  bool pageNumbers = false; // byte 1
  bool gridlines = false;   // byte 2
  bool landscape = false;   // byte 3
  PrintPrefsType bytes() const {
    PrintPrefsType p{};
    p.flags[0] = header;
    p.flags[1] = pageNumbers;
    p.flags[2] = gridlines;
    p.flags[3] = landscape;
    return p;
  }
};

// The text without the spaces around it.
inline std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of a table line printed with gridlines: the texts between its '|'.
inline std::vector<std::string> SplitCells(const std::string& line) {
  std::vector<std::string> cells;
  size_t at = 1; // past the opening '|'
  for (size_t bar = line.find('|', at); bar != std::string::npos; bar = line.find('|', at)) {
    cells.push_back(line.substr(at, bar - at));
    at = bar + 1;
  }
  return cells;
}

inline constexpr ProgressRectType kProgress{10, 130, 210, 20};

class OfficePrinting : public ReportPrinting {
protected:
  std::u16string PathOf(const std::string& name) const { return U16(root_.File(name).string()); }

  // Writes the file, opens it and prints the sheet: the first nonzero result.
  int PrintSheet(const std::string& name, const std::string& bytes, int sheet, const Prefs& prefs) {
    root_.WriteFile(name, bytes);
    CVellumDoc doc;
    if (int result = doc.Init(PathOf(name).c_str()); result != 0) return result;
    return doc.Print(sheet, prefs.bytes(), kProgress);
  }

  int PrintDocument(const std::string& name, const Prefs& prefs) {
    CVellumDoc doc;
    return doc.Print(PathOf(name).c_str(), prefs.bytes(), kProgress);
  }

  // The line printer's pages (parted by form feeds), each as its lines.
  std::vector<std::vector<std::string>> TextPages() const {
    std::vector<std::vector<std::string>> pages;
    const std::string out = Output();
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find('\f', start);
      if (end == std::string::npos) end = out.size();
      std::vector<std::string> lines;
      const std::string page = out.substr(start, end - start);
      for (size_t at = 0; at < page.size();) {
        size_t next = page.find("\r\n", at);
        if (next == std::string::npos) next = page.size();
        lines.push_back(page.substr(at, next - at));
        at = next + 2;
      }
      pages.push_back(std::move(lines));
      start = end + 1;
    }
    return pages;
  }
};

} // namespace quillory::test
