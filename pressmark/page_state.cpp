// The page layer's process-wide state and the counts derived from the
// driver's metrics.
#include "pressmark/page_state.h"

#include "pressmark/pressmark.h"

namespace quillory {

namespace {
// Dots per line assumed when the driver cannot say how tall a character is,
// and for page-bitmap printers, which get plain text lines.
constexpr int kDefaultLineHeight = 50;
constexpr int kDefaultCharsPerLine = 80;
} // namespace

std::unique_ptr<PagState>& PageStateSlot() {
  static std::unique_ptr<PagState> state;
  return state;
}

PagState* PageStateFor(PrnJob job) {
  if (!job) return nullptr;
  return PageStateSlot().get();
}

void RecomputeCounts(PrnJob job, PagState& state) {
  if (state.capabilities.rasterPage) {
    state.charsPerLine = kDefaultCharsPerLine;
    state.linesPerPage = state.pageHeight / kDefaultLineHeight;
    return;
  }

  int charWidth = 0;
  PrnGetCharsWidth(job, u"s", 1, &charWidth);
  state.charsPerLine = charWidth > 0 ? state.pageWidth / charWidth : kDefaultCharsPerLine;

  int charHeight = 0;
  if (PrnGetCharHeight(job, &charHeight) != PRN_OK) {
    state.linesPerPage = state.pageHeight / kDefaultLineHeight;
  } else {
    // A height of zero (or a nonsensical negative one) would divide by
    // nothing: count it as the default line height.
    state.linesPerPage = state.pageHeight / (charHeight > 0 ? charHeight : kDefaultLineHeight);
  }
}

} // namespace quillory
