// Printing image files and in-memory bitmaps: every picture is decoded by
// the platform image decoder, scaled if asked, reduced to one bit per dot
// (a set bit for every dot that is not white) and handed to the driver's
// PrnDrawBitmap.
#include "platform/graphics/graphics.h"
#include "platform/graphics/owned_handles.h"
#include "platform/imgdecmp/image_decoder.h"
#include "platform/loader.h"
#include "platform/paths.h"
#include "pressmark/bitmap_file.h"
#include "pressmark/driver_binding.h"
#include "pressmark/image_halftone.h"
#include "pressmark/measured_images.h"
#include "pressmark/pressmark.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using quillory::pressmark::FindMeasuredSize;
using quillory::pressmark::ReadMeasurableFile;
using quillory::pressmark::RememberMeasuredSize;

namespace {

// Set while PrnPrintImage runs, so that its own PrnDrawBitmap goes straight
// to the driver.
bool g_inImage = false;

struct InImageScope {
  InImageScope() { g_inImage = true; }
  ~InImageScope() { g_inImage = false; }
  InImageScope(const InImageScope&) = delete;
  InImageScope& operator=(const InImageScope&) = delete;
};

struct LibraryDeleter {
  void operator()(void* library) const { qyFreeLibrary(library); }
};
using Dc = quillory::OwnedContext;
using Bitmap = quillory::OwnedBitmap;

uint32_t ReadFromFile(uint8_t* buffer, uint32_t bytesToRead, void* userValue) {
  auto* file = static_cast<FILE*>(userValue);
  if (!file || !buffer) return 0;
  return static_cast<uint32_t>(std::fread(buffer, 1, bytesToRead, file));
}

void IgnoreProgress(void*, int, void*) {}

// Decodes the file through "imgdecmp.dll"; null when the decoder, the file
// or the image is not available.
Bitmap DecodeImageFile(const WCHAR* fileName) {
  std::unique_ptr<void, LibraryDeleter> decoder(qyLoadLibrary("imgdecmp.dll"));
  if (!decoder) return nullptr;
  auto decompress = reinterpret_cast<DecompressImageIndirectFn>(qyGetProcAddress(decoder.get(), "DecompressImageIndirect"));
  if (!decompress) return nullptr;
  char path[4096];
  if (qyResolvePathW(fileName, path, sizeof path) < 0) return nullptr;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) return nullptr;
  Dc dc(qyCreateCompatibleDC(nullptr));
  if (!dc) return nullptr;
  uint8_t inputBuffer[1024] = {};
  QyBitmap decoded = nullptr;
  ImageDecodeRequest request{};
  request.size = sizeof request;
  request.inputBuffer = inputBuffer;
  request.inputBufferSize = sizeof inputBuffer;
  request.inputBytes = 0;
  request.bitmapOut = &decoded;
  request.renderer = nullptr;
  request.bitDepth = QY_SCREEN_BITS_PER_PIXEL;
  request.userValue = file.get();
  request.drawingContext = dc.get();
  request.scalePercent = 100;
  request.maxWidth = 10000;
  request.maxHeight = 10000;
  request.readData = &ReadFromFile;
  request.progress = &IgnoreProgress;
  request.transparentOverride = -1;
  int32_t result = decompress(&request);
  Bitmap bitmap(decoded);
  if (result != QY_IMAGE_OK) return nullptr;
  return bitmap;
}

// The image stretched to width x height in a one-bit bitmap.
Bitmap Scale(QyBitmap image, int width, int height) {
  QyBitmapInfo info{};
  qyGetBitmapInfo(image, &info);
  Bitmap scaled(qyCreateBitmap(width, height, 1, 1));
  Dc from(qyCreateCompatibleDC(nullptr)), to(qyCreateCompatibleDC(nullptr));
  if (!scaled || !from || !to) return nullptr;
  qySelectBitmap(from.get(), image);
  qySelectBitmap(to.get(), scaled.get());
  int result = qyStretchBlt(to.get(), 0, 0, width, height, from.get(), 0, 0, info.width, info.height, QY_SRCCOPY);
  qySelectBitmap(from.get(), nullptr);
  qySelectBitmap(to.get(), nullptr);
  return result == 0 ? std::move(scaled) : nullptr;
}

// One bit per dot, top-down, white/black colour table: filled with ones,
// the image copied in inverted, then every byte inverted, which leaves a
// clear bit for each white dot and a set bit for every other dot.
Bitmap ToOneBit(QyBitmap image) {
  QyBitmapInfo info{};
  qyGetBitmapInfo(image, &info);
  Bitmap mono(qyCreateBitmap(info.width, info.height, 1, 1));
  Dc from(qyCreateCompatibleDC(nullptr)), to(qyCreateCompatibleDC(nullptr));
  if (!mono || !from || !to) return nullptr;
  QyBitmapInfo monoInfo{};
  qyGetBitmapInfo(mono.get(), &monoInfo);
  const size_t bytes = static_cast<size_t>(monoInfo.rowBytes) * static_cast<size_t>(monoInfo.height);
  std::memset(monoInfo.bits, 0xFF, bytes);
  qySelectBitmap(from.get(), image);
  qySelectBitmap(to.get(), mono.get());
  int result = qyBitBlt(to.get(), 0, 0, info.width, info.height, from.get(), 0, 0, QY_NOTSRCCOPY);
  qySelectBitmap(from.get(), nullptr);
  qySelectBitmap(to.get(), nullptr);
  if (result != 0) return nullptr;
  for (size_t i = 0; i < bytes; ++i) monoInfo.bits[i] = static_cast<uint8_t>(~monoInfo.bits[i]);
  return mono;
}

int PrintImageFile(PrnJob job, const WCHAR* fileName, int x, int y, int width, int height, int flags) {
  PrnImageSpec spec{};
  spec.size = sizeof spec;
  size_t n = 0;
  while (fileName[n] && n + 1 < std::size(spec.fileName)) {
    spec.fileName[n] = fileName[n];
    ++n;
  }
  spec.x = x;
  spec.y = y;
  spec.width = width;
  spec.height = height;
  spec.flags = flags;
  return PrnPrintImage(job, &spec);
}

int PrintThroughTemporaryFile(PrnJob job, QyBitmap bitmap, int x, int y, int width, int height) {
  if (!quillory::WriteBitmapFile(bitmap, quillory::kTemporaryBitmapFile)) return PRN_ERR_FAILED;
  return PrintImageFile(job, u"\\DBTempConvtx.bmp", x, y, width, height, 0);
}

} // namespace

int PrnPrintImage(PrnJob job, PrnImageSpec* spec) {
  if (!spec) return PRN_ERR_FAILED;
  InImageScope inImage;
  WCHAR fileName[261];
  std::memcpy(fileName, spec->fileName, sizeof spec->fileName);
  fileName[260] = 0;
  // A picture measured before with the same content has its size already.
  const bool measureOnly = (spec->flags & PRN_IMAGE_MEASURE_ONLY) != 0;
  std::string measurable;
  if (measureOnly) {
    char path[4096];
    int width = 0, height = 0;
    if (qyResolvePathW(fileName, path, sizeof path) >= 0 && ReadMeasurableFile(path, &measurable) &&
        FindMeasuredSize(measurable, &width, &height)) {
      if (spec->width <= 0 || spec->height <= 0) {
        spec->width = width;
        spec->height = height;
      }
      return PRN_OK;
    }
  }
  Bitmap image = DecodeImageFile(fileName);
  if (!image) return PRN_ERR_FAILED;
  QyBitmapInfo info{};
  qyGetBitmapInfo(image.get(), &info);
  if (measureOnly && !measurable.empty()) RememberMeasuredSize(std::move(measurable), info.width, info.height);
  const int method = spec->bitDepthScaleMethod;
  const bool halftone = method == PRN_IMAGE_THRESHOLD || method == PRN_IMAGE_DITHER;
  // A size of -1, 0 or below means the image's own size; anything else
  // scales the image to exactly that size.
  if (spec->width <= 0 || spec->height <= 0) {
    spec->width = info.width;
    spec->height = info.height;
  } else if (spec->width != info.width || spec->height != info.height) {
    image = halftone ? quillory::ScaleAveraged(image.get(), spec->width, spec->height)
                     : Scale(image.get(), spec->width, spec->height);
    if (!image) return PRN_ERR_FAILED;
  }
  if (spec->flags & PRN_IMAGE_MEASURE_ONLY) return PRN_OK;
  Bitmap mono = !halftone               ? ToOneBit(image.get())
                : method == PRN_IMAGE_DITHER ? quillory::ToOneBitHalftone(image.get(), quillory::Halftone::Diffuse)
                                             : quillory::ToOneBitHalftone(image.get(), quillory::Halftone::Threshold);
  if (!mono) return PRN_ERR_FAILED;
  return PrnDrawBitmap(job, mono.get(), spec->x, spec->y);
}

int PrnDrawBitmap(PrnJob job, QyBitmap bitmap, int x, int y) {
  if (g_inImage) {
    const auto& driver = quillory::CurrentDriver();
    if (!driver.library) return PRN_ERR_NOT_OPEN;
    if (!driver.PrnDrawBitmap) return PRN_ERR_NOT_SUPPORTED;
    return driver.PrnDrawBitmap(job, bitmap, x, y);
  }
  return PrintThroughTemporaryFile(job, bitmap, x, y, -1, -1);
}

int PrnDrawBitmapStretch(PrnJob job, QyBitmap bitmap, int x, int y, int width, int height) {
  return PrintThroughTemporaryFile(job, bitmap, x, y, width, height);
}
