/*
 * Gives the graphics tests a small page to draw on and read back dot by dot. The constructor
 * selects a new bitmap into a new context; library drawing goes through dc(), while the dot
 * methods work directly on the rows from qyBitmapRow. They check no range, so x and y must lie on
 * the page. BlackDots turns a page into a set that tests compare with expected dots or with
 * another page.
 */
#pragma once
// A memory context with a bitmap selected, and dot access for the checks.
#include "platform/graphics/graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

namespace quillory::test {

class Page {
public:
  Page(int width, int height, int bitsPerPixel = 1, int topDown = 1)
      : dc_(qyCreateCompatibleDC(nullptr)), bitmap_(qyCreateBitmap(width, height, bitsPerPixel, topDown)) {
    qySelectBitmap(dc_, bitmap_);
  }
  // Deselects the bitmap first, so the context never holds a deleted one.
  ~Page() {
    qySelectBitmap(dc_, nullptr);
    qyDeleteBitmap(bitmap_);
    qyDeleteDC(dc_);
  }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  QyDC dc() const { return dc_; }
  QyBitmap bitmap() const { return bitmap_; }
  QyBitmapInfo info() const {
    QyBitmapInfo i{};
    qyGetBitmapInfo(bitmap_, &i);
    return i;
  }
  int width() const { return info().width; }
  int height() const { return info().height; }

  // True when the dot is black (bit 1, or a non-white 24-bit dot).
  bool Black(int x, int y) const {
    const uint8_t* row = qyBitmapRow(bitmap_, y);
    // The leftmost dot is the high bit: x = 10 reads byte 1 shifted right by 5.
    if (info().bitsPerPixel == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
    const uint8_t* p = row + x * 3;
    return !(p[0] == 255 && p[1] == 255 && p[2] == 255);
  }
  // For 24-bit pages only; the bytes lie blue, green, red.
  QyColor Color(int x, int y) const {
    const uint8_t* p = qyBitmapRow(bitmap_, y) + x * 3;
    return QY_RGB(p[2], p[1], p[0]);
  }
  void Paint(int x, int y, QyColor color) {
    uint8_t* row = qyBitmapRow(bitmap_, y);
    if (info().bitsPerPixel == 1) {
      uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      // White clears the bit and any other colour sets it.
      row[x >> 3] = color == QY_WHITE ? static_cast<uint8_t>(row[x >> 3] & ~mask) : static_cast<uint8_t>(row[x >> 3] | mask);
      return;
    }
    row[x * 3] = static_cast<uint8_t>(color >> 16);
    row[x * 3 + 1] = static_cast<uint8_t>(color >> 8);
    row[x * 3 + 2] = static_cast<uint8_t>(color);
  }
  void FillAll(QyColor color) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) Paint(x, y, color);
  }
  std::set<std::pair<int, int>> BlackDots() const {
    std::set<std::pair<int, int>> dots;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (Black(x, y)) dots.insert({x, y});
    return dots;
  }

private:
  QyDC dc_;
  QyBitmap bitmap_;
};

} // namespace quillory::test
