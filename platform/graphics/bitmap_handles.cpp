// Handle numbers: 32-bit names for bitmaps, given out on request and looked
// up in one table, so a number that names no live bitmap is never taken
// for one.
#include "platform/graphics/bitmap_object.h"

#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<int32_t, QyBitmapObject*> bitmaps;
  int32_t last = 0;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

} // namespace

int32_t qyBitmapHandleNumber(QyBitmap bitmap) {
  if (!bitmap) return 0;
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  if (bitmap->handleNumber != 0) return bitmap->handleNumber;
  if (table.bitmaps.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  do {
    table.last = table.last == std::numeric_limits<int32_t>::max() ? 1 : table.last + 1;
  } while (table.bitmaps.count(table.last));
  table.bitmaps.emplace(table.last, bitmap);
  bitmap->handleNumber = table.last;
  return table.last;
}

QyBitmap qyBitmapFromHandleNumber(int32_t number) {
  if (number <= 0) return nullptr;
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.bitmaps.find(number);
  return it == table.bitmaps.end() ? nullptr : it->second;
}

void ForgetBitmapHandleNumber(QyBitmapObject* bitmap) {
  if (bitmap->handleNumber == 0) return;
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  table.bitmaps.erase(bitmap->handleNumber);
  bitmap->handleNumber = 0;
}
