// Text, line ends and page ends of the page layer: everything reaches the
// printer as 8-bit text through PrnWrite, with CR LF ending a line.
#include "pressmark/page_text.h"

#include "pressmark/page_state.h"
#include "pressmark/pressmark.h"

#include "platform/text.h"

using quillory::PageStateFor;
using quillory::PagState;

namespace quillory {

int PrintTextRun(PrnJob job, PagState& state, std::u16string_view text) {
  std::string bytes = ToCodePage(text);
  // The column counts characters even when the write fails: the caller sees
  // the failure and the cursor says how far the text was meant to go.
  state.column += static_cast<int32_t>(text.size());
  return PrnWrite(job, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

} // namespace quillory

int PagPrintText(PrnJob job, const WCHAR* text) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  return quillory::PrintTextRun(job, *state, quillory::WideView(text));
}

int PagNewLine(PrnJob job) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  static const unsigned char kLineEnd[] = {13, 10};
  int result = PrnWrite(job, kLineEnd, 2);
  if (result != PRN_OK) return result;
  state->column = 0;
  state->line += 1;
  if (state->line > state->linesPerPage) return PagNewPage(job);
  return PRN_OK;
}

int PagNewPage(PrnJob job) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  int result = PrnNewPage(job);
  // The sheet has moved on (or is lost) either way: count a new page.
  state->column = 0;
  state->line = 0;
  state->pageIndex += 1;
  return result;
}

int PagPrintLine(PrnJob job, const WCHAR* text) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  int result = PRN_OK;
  auto keepFirstFailure = [&result](int step) {
    if (result == PRN_OK) result = step;
  };
  if (state->column > 0) keepFirstFailure(PagNewLine(job));
  keepFirstFailure(PagPrintText(job, text));
  keepFirstFailure(PagNewLine(job));
  return result;
}

int PagWrite(PrnJob job, const unsigned char* bytes, int length) {
  if (!PageStateFor(job)) return PRN_ERR_NOT_OPEN;
  return PrnWrite(job, bytes, length);
}
