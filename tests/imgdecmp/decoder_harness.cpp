/*
 * Loads the decoder library and runs it on an image held in memory, then reads the finished bitmap
 * back as colours. Decode fills a request whose callback serves the file in limited chunks, and
 * keeps both the raw output handle and, on success, an owned one. The size and dot accessors work
 * on that owned bitmap, so they come after a successful result.
 */
#include "tests/imgdecmp/decoder_harness.h"

#include "platform/loader.h"

#include <algorithm>
#include <cstring>

namespace quillory::test {

namespace {
struct MemoryFile {
  const Bytes* data = nullptr;
  size_t offset = 0;
  uint32_t chunk = 0;
};

// The count is the smallest of the request, the chunk size and what is left, so a 10-byte file
// with a chunk of 7 gives 7, 3, then 0 at the end.
uint32_t ReadMemory(uint8_t* buffer, uint32_t bytesToRead, void* userValue) {
  auto* file = static_cast<MemoryFile*>(userValue);
  const size_t count = std::min<size_t>({bytesToRead, file->chunk, file->data->size() - file->offset});
  if (count > 0) std::memcpy(buffer, file->data->data() + file->offset, count);
  file->offset += count;
  return static_cast<uint32_t>(count);
}
} // namespace

DecompressImageIndirectFn DecoderEntry() {
  static DecompressImageIndirectFn entry = [] {
    QyLibrary library = qyLoadLibrary("imgdecmp.dll");
    return library ? reinterpret_cast<DecompressImageIndirectFn>(qyGetProcAddress(library, "DecompressImageIndirect"))
                   : nullptr;
  }();
  return entry;
}

Decoded Decode(const Bytes& file, const DecodeOptions& options) {
  Decoded decoded;
  DecompressImageIndirectFn entry = DecoderEntry();
  if (!entry) return decoded;
  Bytes buffer(std::max<size_t>(1024, options.preloaded), 0);
  std::copy_n(file.begin(), std::min<size_t>(options.preloaded, file.size()), buffer.begin());
  // The callback starts after the preloaded bytes, so none is delivered twice; a preload larger
  // than the file counts just the file's bytes.
  MemoryFile source{&file, std::min<size_t>(options.preloaded, file.size()), options.chunk};
  QyBitmap bitmap = reinterpret_cast<QyBitmap>(0x1); // must be overwritten
  ImageDecodeRequest request{};
  request.size = sizeof(request);
  request.inputBuffer = buffer.data();
  request.inputBufferSize = static_cast<uint32_t>(buffer.size());
  request.inputBytes = static_cast<uint32_t>(source.offset);
  request.bitmapOut = &bitmap;
  request.bitDepth = 24;
  request.userValue = &source;
  request.scalePercent = options.scalePercent;
  request.maxWidth = options.maxWidth;
  request.maxHeight = options.maxHeight;
  request.readData = ReadMemory;
  request.transparentOverride = options.transparentOverride;
  decoded.result = entry(&request);
  decoded.raw = bitmap;
  if (decoded.result == QY_IMAGE_OK) decoded.bitmap.reset(bitmap);
  return decoded;
}

int Decoded::width() const {
  QyBitmapInfo info{};
  return qyGetBitmapInfo(bitmap.get(), &info) == 0 ? info.width : 0;
}

int Decoded::height() const {
  QyBitmapInfo info{};
  return qyGetBitmapInfo(bitmap.get(), &info) == 0 ? info.height : 0;
}

Rgb Decoded::At(int x, int y) const {
  // Dots are three bytes each, blue first, hence the reversed indices.
  const uint8_t* dot = qyBitmapRow(bitmap.get(), y) + 3 * x;
  return Rgb{dot[2], dot[1], dot[0]};
}

std::vector<Rgb> Decoded::Dots() const {
  std::vector<Rgb> dots;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) dots.push_back(At(x, y));
  return dots;
}

} // namespace quillory::test
