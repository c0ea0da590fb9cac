#include "tools/quillory/text_job.h"

#include "pressmark/pressmark.h"

#include <vector>

namespace quillory::cli {

namespace {

// The document's lines, split at LF, CR LF or CR.
std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(current);
      current.clear();
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

constexpr int kTabSize = 0; // tabs stay in the text as they are
constexpr int kFontSize = 10;
constexpr const char16_t* kFontFace = u"Courier New";

} // namespace

int PrintTextOnTextPrinter(const std::u16string& text, int* pages) {
  *pages = 0;
  PrnJob job = nullptr;
  int result = PagOpenByConfig(&job);
  if (result != PRN_OK) return result;
  for (const auto& line : Lines(text)) {
    const WCHAR* rest = line.c_str();
    for (;;) {
      int pageFull = 0;
      result = PagPrintParagraph(job, &rest, kTabSize, &pageFull);
      if (result != PRN_OK || !pageFull) break;
      result = PagNewPage(job);
      if (result != PRN_OK) break;
    }
    if (result != PRN_OK) break;
  }
  // End the last page when anything is on it.
  int line = 1, column = 1;
  PagGetInfo(job, 2, &line);
  PagGetInfo(job, 1, &column);
  if (result == PRN_OK && (line > 1 || column > 1)) result = PagNewPage(job);
  int page = 1;
  PagGetInfo(job, 3, &page);
  *pages = page - 1;
  int closeResult = PagClose(job);
  return result != PRN_OK ? result : closeResult;
}

int PrintTextOnGraphicalPrinter(const std::u16string& text, int* pages) {
  *pages = 0;
  PrnJob job = nullptr;
  int result = PrnOpenByConfig(&job);
  if (result != PRN_OK) {
    if (job) PrnClose(job);
    return result;
  }
  int width = 0, height = 0;
  PrnGetPageExtent(job, &width, &height);
  PrnSetFont(job, kFontSize, kFontFace);
  // One line break per line: a CR LF pair would otherwise end two lines.
  std::u16string flowed;
  for (const auto& line : Lines(text)) flowed += line + u"\n";
  if (!flowed.empty()) flowed.pop_back();
  const WCHAR* rest = flowed.c_str();
  for (;;) {
    PrnTextRect rect{0, 0, width, height};
    const WCHAR* unprinted = nullptr;
    result = PrnPrintInRect(job, rest, &unprinted, &rect);
    if (result != PRN_OK) break;
    result = PrnNewPage(job);
    if (result != PRN_OK) break;
    ++*pages;
    if (!unprinted) break;      // everything fitted
    if (unprinted == rest) {    // not even one line fits on a page
      result = PRN_ERR_FAILED;
      break;
    }
    rest = unprinted;
  }
  int closeResult = PrnClose(job);
  return result != PRN_OK ? result : closeResult;
}

} // namespace quillory::cli
