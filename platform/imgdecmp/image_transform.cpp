/*
 * Changes a decoded 24-bit bitmap either in place, turning dots of one exact colour white, or by
 * filling a new canvas with the nearest source dots and swapping it in at the end, so a failed
 * scale leaves the source bitmap intact.
 */
#include "platform/imgdecmp/image_transform.h"

#include <algorithm>
#include <cstring>

namespace quillory::imgdecmp {

void WhitenColour(QyBitmap bitmap, uint32_t colour) {
  QyBitmapInfo info{};
  if (qyGetBitmapInfo(bitmap, &info) != 0) return;
  // Red is the low byte of colour but the last byte of a dot, so 0x000000FF matches the stored
  // bytes 0, 0, 255.
  const uint8_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  for (int y = 0; y < info.height; ++y) {
    uint8_t* row = qyBitmapRow(bitmap, y);
    for (int x = 0; x < info.width; ++x) {
      uint8_t* dot = row + 3 * x;
      if (dot[0] == blue && dot[1] == green && dot[2] == red) std::memset(dot, 0xFF, 3);
    }
  }
}

DecodeStatus ScaleNearest(BitmapOwner& image, int32_t percent, const DecodeLimits& limits) {
  if (percent == 100) return DecodeStatus::Ok;
  QyBitmapInfo source{};
  qyGetBitmapInfo(image.get(), &source);
  // Rounds down, then lifts 0 to 1: 150 dots at 33 percent become 49, and 2 dots at 10 percent
  // become 1.
  const int64_t width = std::max<int64_t>(1, int64_t{source.width} * percent / 100);
  const int64_t height = std::max<int64_t>(1, int64_t{source.height} * percent / 100);
  BitmapOwner scaled;
  DecodeStatus status = CreateCanvas(width, height, limits, scaled);
  if (status != DecodeStatus::Ok) return status;
  for (int64_t y = 0; y < height; ++y) {
    // Since y is below height, the result stays below source.height. Going from 3 rows to 6 reads
    // rows 0 0 1 1 2 2.
    const uint8_t* from = qyBitmapRow(image.get(), static_cast<int>(y * source.height / height));
    uint8_t* to = qyBitmapRow(scaled.get(), static_cast<int>(y));
    for (int64_t x = 0; x < width; ++x) std::memcpy(to + 3 * x, from + 3 * (x * source.width / width), 3);
  }
  image = std::move(scaled);
  return DecodeStatus::Ok;
}

} // namespace quillory::imgdecmp
