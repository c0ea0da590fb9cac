// Fonts, options and what the page layer reports about its page.
#include "pressmark/page_state.h"
#include "pressmark/pressmark.h"

using quillory::PageStateFor;
using quillory::PagState;

namespace {

enum { kOptionLinesPerPage = 50 };
enum { kInfoColumn = 1, kInfoLine = 2, kInfoPage = 3, kInfoCharHeight = 4 };

} // namespace

// The counts are recomputed even when the driver refuses the font. With rasterPage set the driver
// is not asked and the result is PRN_OK.
int PagSetFont(PrnJob job, int pointSize, const WCHAR* faceName) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  int result = PRN_OK;
  if (!state->capabilities.rasterPage) result = PrnSetFont(job, pointSize, faceName);
  quillory::RecomputeCounts(job, *state);
  return result;
}

int PagSetFontEx(PrnJob job, PrnFontEx* font) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  if (!state->capabilities.rasterPage) {
    if (!font) return PRN_ERR_FAILED;
    int result = PrnSetFontEx(job, font);
    // Unlike PagSetFont, a refused font leaves the counts alone, including a line count set
    // through PagSetOption.
    if (result != PRN_OK) return result;
  }
  quillory::RecomputeCounts(job, *state);
  return PRN_OK;
}

int PagSetFontOptions(PrnJob job, int italic, int bold, int underline) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  int result = PRN_OK;
  if (!state->capabilities.rasterPage) result = PrnSetFontOptions(job, italic, bold, underline);
  quillory::RecomputeCounts(job, *state);
  return result;
}

// Answers in characters and lines, not dots: a pageWidth of 2400 with characters 30 dots wide
// gives 80.
int PagGetPageExtent(PrnJob job, int* width, int* height) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  if (width) *width = state->charsPerLine;
  if (height) *height = state->linesPerPage;
  return PRN_OK;
}

int PagGetPrintCap(PrnJob job, PrnPrintCap* cap) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  if (!cap) return PRN_ERR_FAILED;
  *cap = state->capabilities;
  return PRN_OK;
}

int PagGetInfo(PrnJob job, int kind, int* value) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  int answer = 0;
  switch (kind) {
  // Positions count from 0 inside and from 1 here: after five characters on a line the answer is
  // 6.
  case kInfoColumn: answer = state->column + 1; break;
  case kInfoLine: answer = state->line + 1; break;
  case kInfoPage: answer = state->pageIndex + 1; break;
  case kInfoCharHeight: {
    int height = 0;
    // A failed height query is answered as 0 with PRN_OK, not as an error.
    answer = PrnGetCharHeight(job, &height) == PRN_OK ? height : 0;
    break;
  }
  default: return PRN_ERR_NO_JOB; // an unknown kind leaves the value alone
  }
  if (!value) return PRN_ERR_FAILED;
  *value = answer;
  return PRN_OK;
}

int PagSetOption(PrnJob job, int option, int value) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  // Kept in the layer and not sent to the driver. With 60, PagNewLine turns the page at the 61st
  // line end, while PagPrintParagraph reports a full page once line reaches 59.
  if (option == kOptionLinesPerPage) {
    // Holds until the next font call recomputes the counts.
    state->linesPerPage = value;
    return PRN_OK;
  }
  // The driver's result must pass through unchanged: PagPrintLineJustified pads with spaces when
  // it sees PRN_ERR_BAD_OPTION.
  return PrnSetOption(job, option, value);
}
