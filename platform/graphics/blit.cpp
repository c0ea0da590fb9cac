// Bitmap copies between contexts: plain, OR and inverted copies, scaled by
// nearest neighbour when the sizes differ.
#include "platform/graphics/context_object.h"
#include "platform/graphics/drawing.h"
#include "platform/graphics/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using quillory::graphics::Surface;

namespace {

// Applies the operation to one dot, in the destination's own format.
void CopyDot(const Surface& dst, int x, int y, const Surface& src, int sx, int sy, uint32_t rop) {
  // The destination's depth picks the path, and the source dot is read in that form.
  if (dst.mono()) {
    const int source = src.Bit(sx, sy);
    int value = source;
    if (rop == QY_SRCPAINT) value = dst.Bit(x, y) | source;
    else if (rop == QY_NOTSRCCOPY) value = source ^ 1;
    dst.SetBit(x, y, value);
    return;
  }
  const QyColor source = src.Color(sx, sy);
  QyColor value = source;
  // In colour, OR moves dots towards white, whereas in one-bit bitmaps it adds black.
  if (rop == QY_SRCPAINT) value = dst.Color(x, y) | source;
  else if (rop == QY_NOTSRCCOPY) value = ~source & 0x00FFFFFFu;
  dst.SetColor(x, y, value);
}

// One-bit to one-bit copy of a row segment, without scaling.
void CopyMonoRow(const Surface& dst, int x, int y, const Surface& src, int sx, int sy, int count, uint32_t rop) {
  const uint8_t* from = src.Row(sy);
  uint8_t* to = dst.Row(y);
  // Whole bytes can be copied only when both starts and the count are multiples of 8; otherwise
  // the copy would misplace dots or overwrite neighbours outside the segment.
  if (rop == QY_SRCCOPY && (x & 7) == 0 && (sx & 7) == 0 && (count & 7) == 0) {
    std::memcpy(to + (x >> 3), from + (sx >> 3), static_cast<size_t>(count >> 3));
    return;
  }
  for (int i = 0; i < count; ++i) {
    // The leftmost dot is the top bit: dot 10 lies in byte 1 and is shifted down by 5.
    const int source = (from[(sx + i) >> 3] >> (7 - ((sx + i) & 7))) & 1;
    const int dx = x + i;
    uint8_t mask = static_cast<uint8_t>(0x80u >> (dx & 7));
    int value = source;
    if (rop == QY_SRCPAINT) value = source | ((to[dx >> 3] & mask) ? 1 : 0);
    else if (rop == QY_NOTSRCCOPY) value = source ^ 1;
    // Changes just the masked bit, keeping the other seven dots of the byte.
    to[dx >> 3] = value ? static_cast<uint8_t>(to[dx >> 3] | mask) : static_cast<uint8_t>(to[dx >> 3] & ~mask);
  }
}

} // namespace

int qyStretchBlt(QyDC dst, int x, int y, int width, int height, QyDC src, int srcX, int srcY, int srcWidth,
                 int srcHeight, uint32_t rop) {
  // A missing source bitmap is an error, but a destination context without a bitmap succeeds below
  // and draws nothing. Zero or negative sizes also draw nothing; they do not mirror.
  if (!dst || !src || !src->bitmap) return -1;
  if (rop != QY_SRCCOPY && rop != QY_SRCPAINT && rop != QY_NOTSRCCOPY) return -1;
  if (!dst->bitmap || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return 0;
  Surface to(dst->bitmap), from(src->bitmap);
  const bool scaled = width != srcWidth || height != srcHeight;
  // Destination dots (i, j) relative to (x, y) inside the destination bitmap.
  const int64_t i0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
  // Clips to the destination, in 64 bits so that extreme coordinates cannot overflow. With x = -5,
  // width 20 and a bitmap 10 dots wide, i runs from 5 up to but not including 15.
  const int64_t i1 = std::min<int64_t>(width, static_cast<int64_t>(to.width()) - x);
  const int64_t j0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
  const int64_t j1 = std::min<int64_t>(height, static_cast<int64_t>(to.height()) - y);
  for (int64_t j = j0; j < j1; ++j) {
    // Scaling counts from the unclipped rectangle, so clipping does not shift the picture.
    // Stretching 2 rows to 4 reads source rows 0, 0, 1, 1.
    const int64_t sy = srcY + (scaled ? j * srcHeight / height : j);
    // Destination rows with no source row behind them keep their content.
    if (sy < 0 || sy >= from.height()) continue;
    if (!scaled && to.mono() && from.mono()) {
      // Whole row segment at once, clipped to the source row.
      int64_t first = std::max<int64_t>(i0, -static_cast<int64_t>(srcX));
      // CopyMonoRow checks no bounds, so the segment must fit both bitmaps before the call.
      int64_t last = std::min<int64_t>(i1, static_cast<int64_t>(from.width()) - srcX);
      if (first < last)
        CopyMonoRow(to, static_cast<int>(x + first), static_cast<int>(y + j), from, static_cast<int>(srcX + first),
                    static_cast<int>(sy), static_cast<int>(last - first), rop);
      continue;
    }
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t sx = srcX + (scaled ? i * srcWidth / width : i);
      if (sx < 0 || sx >= from.width()) continue;
      CopyDot(to, static_cast<int>(x + i), static_cast<int>(y + j), from, static_cast<int>(sx), static_cast<int>(sy),
              rop);
    }
  }
  return 0;
}

// Equal sizes on both sides keep the copy unscaled.
int qyBitBlt(QyDC dst, int x, int y, int width, int height, QyDC src, int srcX, int srcY, uint32_t rop) {
  return qyStretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}
