/*
 * Turns a bitmap into the bytes of an uncompressed 24-bit BMP and writes them to a file. The
 * source is first blitted into a new 24-bit copy, so the header can be fixed whatever the source's
 * depth. A failed encoding comes back as an empty string, which the writer checks before it opens,
 * and so truncates, the target.
 */
#include "pressmark/bitmap_file.h"

#include "platform/graphics/graphics.h"
#include "platform/graphics/owned_handles.h"
#include "platform/paths.h"

#include <cstdio>
#include <memory>

namespace quillory {

namespace {

// Writes the low byte first, as BMP requires: 54 in four bytes is 36 00 00 00.
void Put(std::string& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string EncodeBmp24(QyBitmap bitmap) {
  QyBitmapInfo source{};
  if (qyGetBitmapInfo(bitmap, &source) != 0) return {};
  OwnedBitmap copy(qyCreateBitmap(source.width, source.height, 24, 0));
  OwnedContext from(qyCreateCompatibleDC(nullptr));
  OwnedContext to(qyCreateCompatibleDC(nullptr));
  if (!copy || !from || !to) return {};
  qySelectBitmap(from.get(), bitmap);
  qySelectBitmap(to.get(), copy.get());
  bool copied = qyBitBlt(to.get(), 0, 0, source.width, source.height, from.get(), 0, 0, QY_SRCCOPY) == 0;
  qySelectBitmap(from.get(), nullptr);
  qySelectBitmap(to.get(), nullptr);
  if (!copied) return {};
  QyBitmapInfo info{};
  qyGetBitmapInfo(copy.get(), &info);
  // Rows go out just as they are stored, so rowBytes has to include BMP's padding to a multiple of
  // four: 12 bytes for a width of 3.
  const uint32_t imageSize = static_cast<uint32_t>(info.rowBytes) * static_cast<uint32_t>(info.height);
  std::string out;
  out.reserve(54 + imageSize);
  out += "BM";
  Put(out, 54 + imageSize, 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  Put(out, 40, 4);
  Put(out, static_cast<uint32_t>(info.width), 4);
  Put(out, static_cast<uint32_t>(info.height), 4); // positive: rows stored bottom-up
  Put(out, 1, 2);
  Put(out, 24, 2);
  Put(out, 0, 4);
  Put(out, imageSize, 4);
  out.append(16, '\0'); // resolutions, colours used, colours important
  out.append(reinterpret_cast<const char*>(info.bits), imageSize); // rows as the bottom-up bitmap holds them
  return out;
}

bool WriteBitmapFile(QyBitmap bitmap, const char* devicePath) {
  std::string bytes = EncodeBmp24(bitmap);
  if (bytes.empty()) return false;
  char path[4096];
  if (qyResolvePath(devicePath, path, sizeof path) < 0) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "wb"), &std::fclose);
  if (!file) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  // Buffered data may fail to reach the disk only at closing, so that result counts too. release()
  // keeps the deleter from closing the file twice.
  return std::fclose(file.release()) == 0;
}

} // namespace quillory
