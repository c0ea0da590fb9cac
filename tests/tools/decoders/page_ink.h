#pragma once
// Counting the black dots of a decoded page in a rectangle, for tests that
// check where a printer put its ink.
#include "tools/decoders/page_image.h"

namespace quillory::decode::test {

// Black dots in columns left .. left + width - 1 and rows top .. top + height - 1.
inline int InkIn(const PageImage& page, int left, int top, int width, int height) {
  int ink = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) ink += page.Dot(x, y) ? 1 : 0;
  return ink;
}

}  // namespace quillory::decode::test
