/*
 * Copies a bitmap by blitting it between two temporary drawing contexts into a new one-bit bitmap,
 * with owning handles that release everything on an early return.
 */
#include "drivers/common/one_bit_copy.h"

#include "platform/graphics/drawing.h"

namespace quillory {

OwnedBitmap OneBitCopy(QyBitmap source, int width, int height) {
  if (!source || width < 1 || height < 1) return nullptr;
  OwnedBitmap copy(qyCreateBitmap(width, height, 1, 1));
  if (!copy) return nullptr;
  OwnedContext from(qyCreateCompatibleDC(nullptr));
  OwnedContext to(qyCreateCompatibleDC(nullptr));
  if (!from || !to) return nullptr;
  qySelectBitmap(from.get(), source);
  qySelectBitmap(to.get(), copy.get());
  const int result = qyBitBlt(to.get(), 0, 0, width, height, from.get(), 0, 0, QY_SRCCOPY);
  // Both bitmaps are deselected before the result is checked, so success and failure alike leave
  // neither selected when the contexts go.
  qySelectBitmap(from.get(), nullptr);
  qySelectBitmap(to.get(), nullptr);
  if (result != 0) return nullptr;
  return copy;
}

} // namespace quillory
