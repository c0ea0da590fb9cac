// Centred and right-aligned lines: the driver aligns when it can, otherwise
// the layer pads the line with spaces.
#include "pressmark/page_state.h"
#include "pressmark/pressmark.h"

#include "platform/text.h"

#include <string>

namespace {

enum { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };
// Driver options that select the alignment of the following text.
enum { kOptionAlignLeft = 1, kOptionAlignCentre = 2, kOptionAlignRight = 3 };

std::u16string PaddedLine(std::u16string_view text, int justification, int charsPerLine) {
  const int64_t length = static_cast<int64_t>(text.size());
  int64_t pad = 0;
  if (length < charsPerLine) {
    if (justification == kAlignRight) pad = charsPerLine - length;
    if (justification == kAlignCentre) pad = (charsPerLine - length) / 2;
  }
  std::u16string line(static_cast<size_t>(pad), u' ');
  line += text;
  return line;
}

} // namespace

int PagPrintLineJustified(PrnJob job, const WCHAR* text, int justification) {
  quillory::PagState* state = quillory::PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  if (state->column > 0) PagNewLine(job);

  int option = justification == kAlignCentre  ? kOptionAlignCentre
               : justification == kAlignRight ? kOptionAlignRight
                                              : kOptionAlignLeft;
  if (PagSetOption(job, option, 1) == PRN_ERR_BAD_OPTION) {
    std::u16string line = PaddedLine(quillory::WideView(text), justification, state->charsPerLine);
    return PagPrintLine(job, line.c_str());
  }
  int result = PagPrintLine(job, text);
  PagSetOption(job, kOptionAlignLeft, 1);
  return result;
}
