#include "drivers/drv-pcl/pcl_rotation.h"

#include "drivers/common/driver_contract.h"

#include <cstring>
#include <memory>
#include <new>

namespace quillory::pcl {

int RestorePicture(RasterCanvas& canvas) {
  if (!canvas.bits || canvas.totalBytes <= 0) return PRN_OK;
  const size_t total = static_cast<size_t>(canvas.totalBytes);
  const size_t stride = static_cast<size_t>(canvas.rowStride);
  const size_t columns = stride * 8;                                   // output lines
  const size_t lineBytes = static_cast<size_t>(canvas.bitmapHeight) / 8; // bytes per output line
  std::unique_ptr<uint8_t[]> picture(new (std::nothrow) uint8_t[total]());
  if (!picture) return PRN_ERR_FAILED;
  // Output line i is picture column i; bit b of its byte k is picture row
  // (lineBytes - 1 - k) * 8 + b, so the picture's top row ends each line.
  for (size_t i = 0; i < columns; ++i) {
    const uint8_t* line = canvas.bits + i * lineBytes;
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (i % 8));
    for (size_t k = 0; k < lineBytes; ++k) {
      const uint8_t value = line[k];
      if (!value) continue;
      const size_t rowBase = (lineBytes - 1 - k) * 8;
      for (int b = 0; b < 8; ++b)
        if (value & (1u << b)) picture[(rowBase + static_cast<size_t>(b)) * stride + i / 8] |= mask;
    }
  }
  std::memcpy(canvas.bits, picture.get(), total);
  return PRN_OK;
}

} // namespace quillory::pcl
