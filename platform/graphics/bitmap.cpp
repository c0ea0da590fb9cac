#include "platform/graphics/bitmap.h"

#include "platform/graphics/bitmap_object.h"

#include <memory>
#include <new>

QyBitmap qyCreateBitmap(int width, int height, int bitsPerPixel, int topDown) {
  if (width < 1 || height < 1 || width > QY_BITMAP_MAX_SIDE || height > QY_BITMAP_MAX_SIDE) return nullptr;
  if (bitsPerPixel != 1 && bitsPerPixel != 24) return nullptr;
  auto bitmap = std::unique_ptr<QyBitmapObject>(new (std::nothrow) QyBitmapObject);
  if (!bitmap) return nullptr;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bitsPerPixel;
  bitmap->rowBytes = static_cast<int32_t>(((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4);
  bitmap->topDown = topDown ? 1 : 0;
  try {
    bitmap->bits.assign(static_cast<size_t>(bitmap->rowBytes) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return bitmap.release();
}

int qyGetBitmapInfo(QyBitmap bitmap, QyBitmapInfo* info) {
  if (!bitmap || !info) return -1;
  info->width = bitmap->width;
  info->height = bitmap->height;
  info->bitsPerPixel = bitmap->bitsPerPixel;
  info->rowBytes = bitmap->rowBytes;
  info->topDown = bitmap->topDown;
  info->bits = bitmap->bits.data();
  return 0;
}

void qyDeleteBitmap(QyBitmap bitmap) {
  if (bitmap) ForgetBitmapHandleNumber(bitmap);
  std::unique_ptr<QyBitmapObject> owner(bitmap);
}

uint8_t* qyBitmapRow(QyBitmap bitmap, int row) {
  if (!bitmap || row < 0 || row >= bitmap->height) return nullptr;
  int stored = bitmap->topDown ? row : bitmap->height - 1 - row;
  return bitmap->bits.data() + static_cast<size_t>(stored) * static_cast<size_t>(bitmap->rowBytes);
}
