#pragma once
// What every format reader shares: the limits of one request, the bitmap it
// decodes into and the compositing of transparent dots onto white.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/owned_handles.h"

#include <cstdint>
#include <memory>
#include <span>

namespace quillory::imgdecmp {

using BitmapOwner = OwnedBitmap;

// The largest image one request accepts, in dots.
struct DecodeLimits {
  int32_t maxWidth = 0;
  int32_t maxHeight = 0;
  // Bytes of the image file, when the canvas is for a decoded image (see
  // CreateCanvas); 0 for a canvas that is not (a scaled copy).
  uint64_t inputBytes = 0;
};

// No format read here packs a 24-bit dot into less than 1/32768 of a file
// byte: the best is deflate's 1032:1 on one-bit rows, 24 output bytes per
// input byte. A file that declares a bitmap larger than that (and larger than
// any small image may be, whatever its file) cannot hold the data for it, so
// its size is not believed and no memory is taken for it.
inline constexpr uint64_t kMaxBitmapBytesPerInputByte = 32768;
inline constexpr uint64_t kAlwaysBelievedBitmapBytes = 16u << 20;

// Status of a format reader, mapped onto the entry's result codes.
enum class DecodeStatus { Ok, Corrupt, TooLarge, OutOfMemory };

// Ok when an image of width x height may be decoded under limits; TooLarge
// beyond them, Corrupt for an empty or negative size.
DecodeStatus CheckSize(int64_t width, int64_t height, const DecodeLimits& limits);

// Checks width x height against the limits, and against the file's size when
// limits.inputBytes is set (Corrupt when the file is too small to hold such
// an image), and only then allocates a white 24-bit top-down bitmap.
DecodeStatus CreateCanvas(int64_t width, int64_t height, const DecodeLimits& limits, BitmapOwner& out);

// Blends one colour with its alpha (0 transparent, 255 opaque) onto white and
// stores it as blue, green, red.
inline void StoreOnWhite(uint8_t* bgr, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  const unsigned a = alpha;
  const unsigned back = 255u * (255u - a);
  bgr[0] = static_cast<uint8_t>((blue * a + back + 127u) / 255u);
  bgr[1] = static_cast<uint8_t>((green * a + back + 127u) / 255u);
  bgr[2] = static_cast<uint8_t>((red * a + back + 127u) / 255u);
}

// The format readers. Each decodes the whole of data into out (created with
// CreateCanvas) or leaves out empty and says why.
DecodeStatus DecodePng(std::span<const uint8_t> data, const DecodeLimits& limits, BitmapOwner& out);
DecodeStatus DecodeJpeg(std::span<const uint8_t> data, const DecodeLimits& limits, BitmapOwner& out);
DecodeStatus DecodeGif(std::span<const uint8_t> data, const DecodeLimits& limits, BitmapOwner& out);
DecodeStatus DecodeBmp(std::span<const uint8_t> data, const DecodeLimits& limits, BitmapOwner& out);

} // namespace quillory::imgdecmp
