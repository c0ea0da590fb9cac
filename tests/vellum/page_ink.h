#pragma once
// Finding things on a decoded page: bands of text lines, rules, ink boxes.
#include "tools/decoders/page_image.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quillory::test {

struct Span {
  int first = 0; // inclusive
  int last = 0;  // inclusive
};

// Runs of consecutive values (rows, columns) into spans.
inline std::vector<Span> Runs(const std::vector<int>& sorted) {
  std::vector<Span> spans;
  for (int v : sorted) {
    if (!spans.empty() && spans.back().last == v - 1)
      spans.back().last = v;
    else
      spans.push_back({v, v});
  }
  return spans;
}

inline bool RowHasInk(const decode::PageImage& page, int y, int x0 = 0, int x1 = -1) {
  if (x1 < 0) x1 = page.width;
  for (int x = x0; x < x1; ++x)
    if (page.Dot(x, y)) return true;
  return false;
}

// Bands of rows holding ink between rows top and bottom (and columns x0 to
// x1): the lines of text.
inline std::vector<Span> InkBands(const decode::PageImage& page, int top = 0, int bottom = -1, int x0 = 0,
                                  int x1 = -1) {
  if (bottom < 0) bottom = page.height;
  std::vector<int> rows;
  for (int y = top; y < bottom; ++y)
    if (RowHasInk(page, y, x0, x1)) rows.push_back(y);
  return Runs(rows);
}

// The leftmost and rightmost inked columns in rows [top, bottom]: {-1, -1} when none.
inline Span InkColumns(const decode::PageImage& page, int top, int bottom) {
  Span s{-1, -1};
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.Dot(x, y)) {
        if (s.first < 0 || x < s.first) s.first = x;
        s.last = std::max(s.last, x);
      }
  return s;
}

// Rows black from x0 to x1 (a horizontal rule), as spans.
inline std::vector<Span> HorizontalRules(const decode::PageImage& page, int x0, int x1) {
  std::vector<int> rows;
  for (int y = 0; y < page.height; ++y) {
    bool full = true;
    for (int x = x0; x < x1 && full; ++x) full = page.Dot(x, y);
    if (full) rows.push_back(y);
  }
  return Runs(rows);
}

// Columns black from row y0 to y1 (a vertical rule), as spans.
inline std::vector<Span> VerticalRules(const decode::PageImage& page, int y0, int y1) {
  std::vector<int> columns;
  for (int x = 0; x < page.width; ++x) {
    bool full = true;
    for (int y = y0; y <= y1 && full; ++y) full = page.Dot(x, y);
    if (full) columns.push_back(x);
  }
  return Runs(columns);
}

} // namespace quillory::test
