#pragma once
// Dot access to a bitmap for the drawing code (internal to the graphics
// library). Colours map onto one-bit dots as the colour table says: white is
// the bit 0, every other colour the bit 1.
#include "platform/graphics/bitmap_object.h"
#include "platform/graphics/drawing_types.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillory::graphics {

struct Surface {
  QyBitmapObject* bitmap = nullptr;

  explicit Surface(QyBitmapObject* b) : bitmap(b) {}
  int width() const { return bitmap->width; }
  int height() const { return bitmap->height; }
  bool mono() const { return bitmap->bitsPerPixel == 1; }
  bool Contains(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

  uint8_t* Row(int y) const {
    int stored = bitmap->topDown ? y : bitmap->height - 1 - y;
    return bitmap->bits.get() + static_cast<size_t>(stored) * static_cast<size_t>(bitmap->rowBytes);
  }

  // For one-bit bitmaps: the raw bit; for 24-bit: 1 unless the dot is white.
  int Bit(int x, int y) const {
    const uint8_t* row = Row(y);
    if (mono()) return (row[x >> 3] >> (7 - (x & 7))) & 1;
    const uint8_t* p = row + static_cast<size_t>(x) * 3;
    return (p[0] == 255 && p[1] == 255 && p[2] == 255) ? 0 : 1;
  }

  QyColor Color(int x, int y) const {
    const uint8_t* row = Row(y);
    if (mono()) return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? QY_BLACK : QY_WHITE;
    const uint8_t* p = row + static_cast<size_t>(x) * 3;
    return QY_RGB(p[2], p[1], p[0]);
  }

  void SetBit(int x, int y, int bit) const {
    uint8_t* byte = Row(y) + (x >> 3);
    uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
    *byte = bit ? static_cast<uint8_t>(*byte | mask) : static_cast<uint8_t>(*byte & ~mask);
  }

  void SetColor(int x, int y, QyColor color) const {
    if (mono()) {
      SetBit(x, y, color == QY_WHITE ? 0 : 1);
      return;
    }
    uint8_t* p = Row(y) + static_cast<size_t>(x) * 3;
    p[0] = static_cast<uint8_t>(color >> 16);
    p[1] = static_cast<uint8_t>(color >> 8);
    p[2] = static_cast<uint8_t>(color);
  }

  // Paints dots x0 .. x1 - 1 of row y, already clipped to the bitmap.
  void FillSpan(int y, int x0, int x1, QyColor color) const {
    if (x0 >= x1) return;
    uint8_t* row = Row(y);
    if (!mono()) {
      for (int x = x0; x < x1; ++x) SetColor(x, y, color);
      return;
    }
    const bool black = color != QY_WHITE;
    int firstByte = x0 >> 3, lastByte = (x1 - 1) >> 3;
    uint8_t headMask = static_cast<uint8_t>(0xFFu >> (x0 & 7));
    uint8_t tailMask = static_cast<uint8_t>(0xFFu << (7 - ((x1 - 1) & 7)));
    auto apply = [&](uint8_t* byte, uint8_t mask) {
      *byte = black ? static_cast<uint8_t>(*byte | mask) : static_cast<uint8_t>(*byte & ~mask);
    };
    if (firstByte == lastByte) {
      apply(row + firstByte, static_cast<uint8_t>(headMask & tailMask));
      return;
    }
    apply(row + firstByte, headMask);
    if (lastByte - firstByte > 1) std::memset(row + firstByte + 1, black ? 0xFF : 0x00, static_cast<size_t>(lastByte - firstByte - 1));
    apply(row + lastByte, tailMask);
  }

  // Fills the rectangle (any coordinates; clipped here).
  void FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, QyColor color) const {
    int x0 = static_cast<int>(std::clamp<int64_t>(left, 0, width()));
    int x1 = static_cast<int>(std::clamp<int64_t>(right, 0, width()));
    int y0 = static_cast<int>(std::clamp<int64_t>(top, 0, height()));
    int y1 = static_cast<int>(std::clamp<int64_t>(bottom, 0, height()));
    for (int y = y0; y < y1; ++y) FillSpan(y, x0, x1, color);
  }
};

} // namespace quillory::graphics
