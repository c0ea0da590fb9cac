// libFuzzer target: any bytes fed to the decoder through its read callback
// must give either a well-formed bitmap within the limits or an error with
// no bitmap.
#include "platform/imgdecmp/image_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t offset;
  uint32_t chunk;
};

uint32_t ReadSource(uint8_t* buffer, uint32_t bytesToRead, void* userValue) {
  auto* source = static_cast<Source*>(userValue);
  const size_t count = std::min<size_t>({bytesToRead, source->chunk, source->size - source->offset});
  if (count > 0) std::memcpy(buffer, source->data + source->offset, count);
  source->offset += count;
  return static_cast<uint32_t>(count);
}

// The largest image the print manager asks the decoder for, so an input that
// makes the decoder allocate far more than the file can describe shows up as
// a memory blow-up here.
constexpr int32_t kMaxSide = 10000;

void DecodeOnce(const uint8_t* data, size_t size, int32_t scale, int32_t override) {
  Source source{data, size, 0, static_cast<uint32_t>(size % 4093 + 1)};
  QyBitmap bitmap = nullptr;
  ImageDecodeRequest request{};
  request.size = sizeof(request);
  request.bitmapOut = &bitmap;
  request.bitDepth = 24;
  request.userValue = &source;
  request.scalePercent = scale;
  request.maxWidth = kMaxSide;
  request.maxHeight = kMaxSide;
  request.readData = ReadSource;
  request.transparentOverride = override;
  const int32_t result = DecompressImageIndirect(&request);
  if (result != QY_IMAGE_OK) {
    if (bitmap) std::abort(); // an error must leave no bitmap
    return;
  }
  QyBitmapInfo info{};
  if (qyGetBitmapInfo(bitmap, &info) != 0 || info.bitsPerPixel != 24 || !info.topDown || info.width < 1 ||
      info.height < 1 || info.width > kMaxSide || info.height > kMaxSide)
    std::abort();
  // Touch the last dot so a short allocation shows up.
  volatile uint8_t last = qyBitmapRow(bitmap, info.height - 1)[3 * info.width - 1];
  (void)last;
  qyDeleteBitmap(bitmap);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeOnce(data, size, 100, -1);
  // Now and then also the scaling and colour-override paths.
  if (size % 5 == 0) DecodeOnce(data, size, 37, 0x000000);
  if (size % 7 == 0) DecodeOnce(data, size, 250, 0xFFFFFF);
  return 0;
}
