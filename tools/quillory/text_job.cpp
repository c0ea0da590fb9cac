#include "tools/quillory/text_job.h"

namespace quillory::cli {

namespace {

constexpr int kTabSize = 0; // tabs stay in the text as they are

// The rectangle layout draws each line 10 dots below its top and leaves 5
// dots between lines, and reports the height of a text that fitted down to
// 10 dots below its last line's top plus that line's height: the line after
// it starts 5 dots above the reported bottom.
constexpr int kNextLineAboveReportedBottom = 5;

bool PageHasText(PrnJob job) {
  int line = 1, column = 1;
  PagGetInfo(job, 2, &line);
  PagGetInfo(job, 1, &column);
  return line > 1 || column > 1;
}

} // namespace

int PrintTextOnTextPrinter(PrnJob job, TextReader& text, const TextStyle& style, int* pages) {
  if (style.chosen) {
    if (int result = PagSetFont(job, style.points, style.face.c_str()); result != PRN_OK) return result;
  }
  // The page layer also ends pages by itself when they fill: the pages are
  // counted by its page index.
  int firstPage = 1;
  PagGetInfo(job, 3, &firstPage);
  int result = PRN_OK;
  TextReader::Piece piece;
  std::u16string line;
  while (result == PRN_OK && text.Next(&piece, &line)) {
    if (piece == TextReader::Piece::PageBreak) {
      result = PagNewPage(job);
      continue;
    }
    const WCHAR* rest = line.c_str();
    for (;;) {
      int pageFull = 0;
      result = PagPrintParagraph(job, &rest, kTabSize, &pageFull);
      if (result != PRN_OK || !pageFull) break;
      if ((result = PagNewPage(job)) != PRN_OK) break;
    }
  }
  if (result == PRN_OK && text.failed()) result = PRN_ERR_FAILED;
  if (result == PRN_OK && PageHasText(job)) result = PagNewPage(job);
  int nextPage = firstPage;
  PagGetInfo(job, 3, &nextPage);
  *pages += nextPage - firstPage;
  return result;
}

int PrintTextOnGraphicalPrinter(PrnJob job, TextReader& text, const TextStyle& style, int* pages,
                                size_t windowCharacters) {
  int width = 0, height = 0;
  PrnGetPageExtent(job, &width, &height);
  PrnSetFont(job, style.points, style.face.c_str());
  int lineHeight = 0;
  PrnGetCharHeight(job, &lineHeight);
  if (width <= 0 || height <= 0) return PRN_ERR_FAILED; // a page with no room at all

  std::u16string window; // lines joined by line feeds
  size_t start = 0;      // where the unprinted part of window begins
  bool windowHasText = false;
  bool atEnd = false, breakPending = false;
  int y = 0;             // top of the next line on the page
  bool pageUsed = false;
  auto newPage = [&] {
    int r = PrnNewPage(job);
    if (r == PRN_OK) ++*pages;
    y = 0;
    pageUsed = false;
    return r;
  };

  for (;;) {
    // Take whole lines until the window holds plenty, the text ends or a
    // form feed asks for the page to end.
    TextReader::Piece piece;
    std::u16string line;
    while (!atEnd && !breakPending && window.size() - start < windowCharacters) {
      if (!text.Next(&piece, &line)) {
        atEnd = true;
      } else if (piece == TextReader::Piece::PageBreak) {
        breakPending = true;
      } else {
        if (windowHasText) window += u'\n';
        window += line;
        windowHasText = true;
      }
    }
    if (!windowHasText) {
      if (atEnd) break;
      breakPending = false;
      if (int r = newPage(); r != PRN_OK) return r;
      continue;
    }
    if (y > 0 && height - y < lineHeight) {
      if (int r = newPage(); r != PRN_OK) return r;
    }
    const WCHAR* rest = window.c_str() + start;
    const WCHAR* unprinted = nullptr;
    PrnTextRect rect{0, y, width, height - y};
    if (int r = PrnPrintInRect(job, rest, &unprinted, &rect); r != PRN_OK) return r;
    if (!unprinted) { // all of it found room: the next lines follow on this page
      pageUsed = true;
      y += rect.height - kNextLineAboveReportedBottom;
      window.clear();
      start = 0;
      windowHasText = false;
      continue;
    }
    if (unprinted == rest && y == 0) return PRN_ERR_FAILED; // not even one line fits on a page
    pageUsed = pageUsed || unprinted != rest;
    if (int r = newPage(); r != PRN_OK) return r;
    start = static_cast<size_t>(unprinted - window.c_str());
    if (start > windowCharacters) { // keep the window from growing
      window.erase(0, start);
      start = 0;
    }
  }
  if (text.failed()) return PRN_ERR_FAILED;
  if (pageUsed) return newPage();
  return PRN_OK;
}

} // namespace quillory::cli
