// PNG through libpng's memory reader. libpng expands every colour type and
// depth to 8-bit blue, green, red and blends any alpha onto the white
// background itself; its errors come back as a failed call, never a jump.
#include "platform/imgdecmp/decode_target.h"

#include <png.h>

#include <cstring>

namespace quillory::imgdecmp {

namespace {
struct PngImage {
  png_image image{};
  PngImage() {
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};
} // namespace

DecodeStatus DecodePng(std::span<const uint8_t> data, const DecodeLimits& limits, BitmapOwner& out) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, data.data(), data.size())) return DecodeStatus::Corrupt;
  DecodeStatus status = CreateCanvas(png.image.width, png.image.height, limits, out);
  if (status != DecodeStatus::Ok) return status;

  QyBitmapInfo info{};
  qyGetBitmapInfo(out.get(), &info);
  png.image.format = PNG_FORMAT_BGR;
  // 16-bit samples without colour-space information are taken as ordinary
  // sRGB values, as they are for 8-bit images, not as linear light.
  png.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  png_color white{255, 255, 255};
  // The stride is counted in components: one byte each at 8 bits.
  if (!png_image_finish_read(&png.image, &white, info.bits, info.rowBytes, nullptr)) {
    out.reset();
    return DecodeStatus::Corrupt;
  }
  return DecodeStatus::Ok;
}

} // namespace quillory::imgdecmp
