/*
 * Creates, describes and frees bitmaps, and finds their rows by position from the top. Size limits
 * are checked before the row length is computed, and each bitmap owns one zeroed block for its
 * rows. Callers reach the dots through pointers into that block, which are valid only until the
 * bitmap is deleted.
 */
#include "platform/graphics/bitmap.h"

#include "platform/graphics/bitmap_object.h"

#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

// A bitmap of a page or more is given huge pages where the system has them:
// its memory then arrives in one or two faults instead of one for every 4 KiB.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargeBitmap = size_t{512} << 10;

uint8_t* ClearBits(size_t bytes) {
  if (bytes >= kLargeBitmap) {
    // Rounds up to whole huge pages, so 600 KiB becomes 2 MiB.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (void* bits = std::aligned_alloc(kHugePage, rounded)) {
      madvise(bits, rounded, MADV_HUGEPAGE); // a hint: without huge pages it is ordinary memory
      // Only the requested bytes are cleared; the rounding tail is left unset.
      std::memset(bits, 0, bytes);
      return static_cast<uint8_t*>(bits);
    }
  }
  // Also the fallback when the aligned allocation fails.
  return static_cast<uint8_t*>(std::calloc(bytes, 1));
}

} // namespace

QyBitmap qyCreateBitmap(int width, int height, int bitsPerPixel, int topDown) {
  if (width < 1 || height < 1 || width > QY_BITMAP_MAX_SIDE || height > QY_BITMAP_MAX_SIDE) return nullptr;
  if (bitsPerPixel != 1 && bitsPerPixel != 24) return nullptr;
  auto bitmap = std::unique_ptr<QyBitmapObject>(new (std::nothrow) QyBitmapObject);
  if (!bitmap) return nullptr;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bitsPerPixel;
  // Rounds up to 32-bit units: 33 one-bit dots need 8 bytes, and 10 dots of 24 bits need 32.
  bitmap->rowBytes = static_cast<int32_t>(((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4);
  bitmap->topDown = topDown ? 1 : 0;
  bitmap->bits.reset(ClearBits(static_cast<size_t>(bitmap->rowBytes) * static_cast<size_t>(height)));
  if (!bitmap->bits) return nullptr;
  return bitmap.release();
}

int qyGetBitmapInfo(QyBitmap bitmap, QyBitmapInfo* info) {
  if (!bitmap || !info) return -1;
  info->width = bitmap->width;
  info->height = bitmap->height;
  info->bitsPerPixel = bitmap->bitsPerPixel;
  info->rowBytes = bitmap->rowBytes;
  info->topDown = bitmap->topDown;
  info->bits = bitmap->bits.get();
  return 0;
}

void qyDeleteBitmap(QyBitmap bitmap) {
  // The number must go first, or a lookup could return a bitmap already freed.
  if (bitmap) ForgetBitmapHandleNumber(bitmap);
  std::unique_ptr<QyBitmapObject> owner(bitmap);
}

uint8_t* qyBitmapRow(QyBitmap bitmap, int row) {
  if (!bitmap || row < 0 || row >= bitmap->height) return nullptr;
  // In a bottom-up bitmap of 100 rows, row 0 is stored as row 99.
  int stored = bitmap->topDown ? row : bitmap->height - 1 - row;
  return bitmap->bits.get() + static_cast<size_t>(stored) * static_cast<size_t>(bitmap->rowBytes);
}
