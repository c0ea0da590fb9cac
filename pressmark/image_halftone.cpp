/*
 * Scales 24-bit pictures by averaging blocks of dots, and reduces them to black and white by a
 * fixed threshold or by error diffusion. Both functions leave the source unchanged and return a
 * new top-down bitmap, or null if the source is unsuitable. Scaling has to come before the
 * reduction, because ScaleAveraged does not accept one-bit input.
 */
#include "pressmark/image_halftone.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quillory {

namespace {

constexpr int kMidGrey = 128;

// Luminance of a blue, green, red dot, 0 (black) to 255 (white).
inline int Grey(const uint8_t* bgr) { return (114 * bgr[0] + 587 * bgr[1] + 299 * bgr[2] + 500) / 1000; }

bool IsColour(QyBitmap picture, QyBitmapInfo* info) {
  return picture && qyGetBitmapInfo(picture, info) == 0 && info->bitsPerPixel == 24 && info->width > 0 &&
         info->height > 0;
}

} // namespace

OwnedBitmap ScaleAveraged(QyBitmap picture, int width, int height) {
  QyBitmapInfo from{};
  if (!IsColour(picture, &from) || width < 1 || height < 1) return nullptr;
  OwnedBitmap scaled(qyCreateBitmap(width, height, 24, 1));
  if (!scaled) return nullptr;
  // The source columns each new column covers, computed once.
  std::vector<int> firstColumn(static_cast<size_t>(width) + 1);
  // Column x covers the source from its own entry up to, but not including, the next one; the
  // extra entry closes the last column. Going from 10 columns to 4 gives 0, 2, 5, 7, 10.
  for (int x = 0; x <= width; ++x)
    firstColumn[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * from.width / width);
  std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
  std::vector<uint32_t> counts(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    const int top = static_cast<int>(static_cast<int64_t>(y) * from.height / height);
    // When enlarging, the range can come out empty, so at least one row is taken: 2 rows enlarged
    // to 4 use rows 0, 0, 1, 1. With the same rule for columns below, no count is zero at the
    // division.
    const int bottom = std::max(top + 1, static_cast<int>(static_cast<int64_t>(y + 1) * from.height / height));
    std::fill(sums.begin(), sums.end(), 0u);
    std::fill(counts.begin(), counts.end(), 0u);
    for (int row = top; row < bottom; ++row) {
      const uint8_t* source = qyBitmapRow(picture, row);
      for (int x = 0; x < width; ++x) {
        const int left = firstColumn[static_cast<size_t>(x)];
        const int right = std::max(left + 1, firstColumn[static_cast<size_t>(x) + 1]);
        uint32_t* sum = &sums[static_cast<size_t>(x) * 3];
        for (int column = left; column < right; ++column) {
          const uint8_t* dot = source + static_cast<size_t>(column) * 3;
          sum[0] += dot[0];
          sum[1] += dot[1];
          sum[2] += dot[2];
        }
        counts[static_cast<size_t>(x)] += static_cast<uint32_t>(right - left);
      }
    }
    uint8_t* target = qyBitmapRow(scaled.get(), y);
    for (int x = 0; x < width; ++x) {
      const uint32_t n = counts[static_cast<size_t>(x)];
      // Adding n / 2 rounds to the nearest value: a sum of 5 over 2 dots gives 3, not 2.
      for (int c = 0; c < 3; ++c)
        target[static_cast<size_t>(x) * 3 + c] = static_cast<uint8_t>((sums[static_cast<size_t>(x) * 3 + c] + n / 2) / n);
    }
  }
  return scaled;
}

OwnedBitmap ToOneBitHalftone(QyBitmap picture, Halftone halftone) {
  QyBitmapInfo info{};
  if (!IsColour(picture, &info)) return nullptr;
  OwnedBitmap mono(qyCreateBitmap(info.width, info.height, 1, 1));
  if (!mono) return nullptr;
  const size_t width = static_cast<size_t>(info.width);
  // Error carried to this row and the next, in sixteenths of a grey level,
  // with a spare entry at each end so the neighbours never need a check.
  std::vector<int> thisRow(width + 2), nextRow(width + 2);
  for (int y = 0; y < info.height; ++y) {
    const uint8_t* source = qyBitmapRow(picture, y);
    uint8_t* target = qyBitmapRow(mono.get(), y);
    std::fill(nextRow.begin(), nextRow.end(), 0);
    for (size_t x = 0; x < width; ++x) {
      int grey = Grey(source + x * 3);
      // Entry x + 1 belongs to dot x because of the spare entry in front. Adding 8 before the
      // shift rounds sixteenths to the nearest grey level.
      if (halftone == Halftone::Diffuse) grey = std::clamp(grey + ((thisRow[x + 1] + 8) >> 4), 0, 255);
      const bool black = grey < kMidGrey;
      // The leftmost dot is the top bit, so x = 10 sets 0x20 in byte 1. White dots write nothing,
      // which relies on the new bitmap starting out cleared.
      if (black) target[x / 8] = static_cast<uint8_t>(target[x / 8] | (0x80u >> (x % 8)));
      if (halftone != Halftone::Diffuse) continue;
      // The shares 7, 3, 5 and 1 add up to 16, so the whole error is passed on. A grey of 100
      // prints black and leaves 100: 700 sixteenths go right, and 300, 500 and 100 go to the row
      // below.
      const int error = grey - (black ? 0 : 255);
      thisRow[x + 2] += error * 7;
      nextRow[x] += error * 3;
      nextRow[x + 1] += error * 5;
      nextRow[x + 2] += error * 1;
    }
    // The errors gathered for the row below become the current ones; the used row is cleared at
    // the top of the next pass.
    std::swap(thisRow, nextRow);
  }
  return mono;
}

} // namespace quillory
