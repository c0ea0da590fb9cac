/*
 * Checks the size an image claims and creates the white 24-bit bitmap it is decoded into.
 * CreateCanvas repeats CheckSize itself, and leaves out empty on failure.
 */
#include "platform/imgdecmp/decode_target.h"

#include <algorithm>
#include <cstring>

namespace quillory::imgdecmp {

DecodeStatus CheckSize(int64_t width, int64_t height, const DecodeLimits& limits) {
  if (width < 1 || height < 1) return DecodeStatus::Corrupt;
  if (width > limits.maxWidth || height > limits.maxHeight) return DecodeStatus::TooLarge;
  if (width > QY_BITMAP_MAX_SIDE || height > QY_BITMAP_MAX_SIDE) return DecodeStatus::TooLarge;
  return DecodeStatus::Ok;
}

DecodeStatus CreateCanvas(int64_t width, int64_t height, const DecodeLimits& limits, BitmapOwner& out) {
  out.reset();
  DecodeStatus status = CheckSize(width, height, limits);
  if (status != DecodeStatus::Ok) return status;
  // An inputBytes of 0 turns this test off. Rows are rounded up to four bytes, so width 5 counts
  // as 16 bytes; a bitmap too large for its input is refused before it is allocated.
  if (limits.inputBytes > 0) {
    const uint64_t bitmapBytes = (static_cast<uint64_t>(width) * 3 + 3) / 4 * 4 * static_cast<uint64_t>(height);
    const uint64_t believable = std::max(kAlwaysBelievedBitmapBytes, limits.inputBytes * kMaxBitmapBytesPerInputByte);
    if (bitmapBytes > believable) return DecodeStatus::Corrupt;
  }
  out.reset(qyCreateBitmap(static_cast<int>(width), static_cast<int>(height), 24, 1));
  if (!out) return DecodeStatus::OutOfMemory;
  QyBitmapInfo info{};
  qyGetBitmapInfo(out.get(), &info);
  // Dots a decoder never writes must show as white.
  std::memset(info.bits, 0xFF, static_cast<size_t>(info.rowBytes) * static_cast<size_t>(info.height));
  return DecodeStatus::Ok;
}

} // namespace quillory::imgdecmp
