// Lines, outlined rectangles and filled rectangles.
#include "platform/graphics/context_object.h"
#include "platform/graphics/drawing.h"
#include "platform/graphics/surface.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using quillory::graphics::Surface;

namespace {

// Floor division for a positive divisor.
// 128-bit so that 2 * i * delta cannot overflow for any int coordinates.
int64_t FloorDiv(__int128 a, __int128 b) { return static_cast<int64_t>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// The range of steps i in [0, steps) for which start + direction * i lies in
// [0, limit).
std::pair<int64_t, int64_t> StepsInside(int64_t start, int direction, int64_t steps, int64_t limit) {
  int64_t first, last; // inclusive first, exclusive last
  if (direction > 0) {
    first = std::max<int64_t>(0, -start);
    last = std::min<int64_t>(steps, limit - start);
  } else {
    first = std::max<int64_t>(0, start - limit + 1);
    last = std::min<int64_t>(steps, start + 1);
  }
  return {first, last};
}

} // namespace

int qyDrawLine(QyDC dc, int x1, int y1, int x2, int y2) {
  if (!dc) return -1;
  if (!dc->bitmap) return 0;
  Surface surface(dc->bitmap);
  const int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  // Step along the longer axis; the other coordinate is the nearest dot to the
  // ideal line (halves rounded up), exactly what the incremental Bresenham
  // error term gives. Only the steps that fall inside the bitmap are visited.
  if (adx >= ady) {
    auto [first, last] = StepsInside(x1, sx, adx, surface.width());
    for (int64_t i = first; i < last; ++i) {
      int64_t y = y1 + sy * FloorDiv(static_cast<__int128>(2) * i * ady + adx, static_cast<__int128>(2) * adx);
      int64_t x = x1 + sx * i;
      if (surface.Contains(x, y)) surface.SetColor(static_cast<int>(x), static_cast<int>(y), QY_BLACK);
    }
  } else {
    auto [first, last] = StepsInside(y1, sy, ady, surface.height());
    for (int64_t i = first; i < last; ++i) {
      int64_t x = x1 + sx * FloorDiv(static_cast<__int128>(2) * i * adx + ady, static_cast<__int128>(2) * ady);
      int64_t y = y1 + sy * i;
      if (surface.Contains(x, y)) surface.SetColor(static_cast<int>(x), static_cast<int>(y), QY_BLACK);
    }
  }
  return 0;
}

int qyDrawRectangle(QyDC dc, int left, int top, int right, int bottom) {
  if (!dc) return -1;
  if (!dc->bitmap) return 0;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left == right || top == bottom) return 0;
  Surface surface(dc->bitmap);
  const int64_t l = left, t = top, r = right, b = bottom;
  surface.FillRect(l, t, r, b, QY_WHITE);
  surface.FillRect(l, t, r, t + 1, QY_BLACK);
  surface.FillRect(l, b - 1, r, b, QY_BLACK);
  surface.FillRect(l, t, l + 1, b, QY_BLACK);
  surface.FillRect(r - 1, t, r, b, QY_BLACK);
  return 0;
}

int qyFillRectangle(QyDC dc, int left, int top, int right, int bottom, QyColor color) {
  if (!dc) return -1;
  if (!dc->bitmap) return 0;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Surface(dc->bitmap).FillRect(left, top, right, bottom, color);
  return 0;
}
