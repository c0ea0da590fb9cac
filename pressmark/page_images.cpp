// Bitmaps and images placed in the flow of lines: drawn at the head
// position, after which the cursor moves down by the lines they took.
#include "platform/graphics/bitmap.h"
#include "pressmark/page_state.h"
#include "pressmark/pressmark.h"

using quillory::PageStateFor;
using quillory::PagState;

namespace {

constexpr int kDefaultLineHeight = 50;

int LineHeight(PrnJob job) {
  int height = 0;
  if (PrnGetCharHeight(job, &height) != PRN_OK || height <= 0) return kDefaultLineHeight;
  return height;
}

// Moves the cursor below something printed `printedHeight` dots tall.
int AdvancePast(PrnJob job, PagState& state, int printedHeight, int lineHeight) {
  state.column = 0;
  state.line += printedHeight / lineHeight;
  if (state.line > state.linesPerPage) return PagNewPage(job);
  return PRN_OK;
}

} // namespace

int PagDrawBitmapStretch(PrnJob job, QyBitmap bitmap, int width, int height) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  // Page-bitmap printers get plain text lines only.
  if (state->capabilities.rasterPage) return PRN_OK;
  int lineHeight = LineHeight(job);
  int result = PrnDrawBitmapStretch(job, bitmap, 0, 0, width, height);
  if (result != PRN_OK) return result;
  // A size of 0 or below prints the bitmap at its own size, so that is the
  // height it took; counting the argument would move the cursor up.
  int printedHeight = height;
  QyBitmapInfo info{};
  if ((width <= 0 || height <= 0) && qyGetBitmapInfo(bitmap, &info) == 0) printedHeight = info.height;
  return AdvancePast(job, *state, printedHeight, lineHeight);
}

int PagPrintImage(PrnJob job, PrnImageSpec* spec) {
  PagState* state = PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  if (state->capabilities.rasterPage) return PRN_OK;
  if (!spec) return PRN_ERR_FAILED;
  int lineHeight = LineHeight(job);
  int result = PrnPrintImage(job, spec);
  if (result != PRN_OK || (spec->flags & PRN_IMAGE_MEASURE_ONLY)) return result;
  // The image call leaves the height it printed in the description.
  return AdvancePast(job, *state, spec->height, lineHeight);
}
