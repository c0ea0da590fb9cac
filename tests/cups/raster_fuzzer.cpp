// libFuzzer target: any bytes read as CUPS raster pages end in one of the
// reading's outcomes, with every row inside the part of the page the sink
// keeps and no ink beyond its width.
#include "cups/raster_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
};

ssize_t ReadInput(void* context, unsigned char* buffer, size_t length) {
  auto* input = static_cast<Input*>(context);
  const size_t n = std::min(length, input->size - input->at);
  std::memcpy(buffer, input->data + input->at, n);
  input->at += n;
  return static_cast<ssize_t>(n);
}

// Keeps at most 300 x 300 dots of each page; refuses pages too large to read
// quickly (the filter reads them, but a fuzzer run must stay short).
class CheckingSink : public quillory::cups::RasterPageSink {
 public:
  bool BeginPage(int, const quillory::cups::RasterPageShape& shape, int* width, int* height) override {
    if (static_cast<long>(shape.width) * shape.height > 4000000L) return false;
    keepWidth_ = *width = std::min(shape.width, 300);
    keepHeight_ = *height = std::min(shape.height, 300);
    nextRow_ = 0;
    return true;
  }
  bool Row(int y, const uint8_t* ink) override {
    if (y != nextRow_++ || y >= keepHeight_) __builtin_trap();
    if (keepWidth_ % 8 != 0 && (ink[keepWidth_ / 8] & (0xFF >> (keepWidth_ % 8))) != 0) __builtin_trap();
    return true;
  }
  bool EndPage(int, bool) override { return true; }

 private:
  int keepWidth_ = 0;
  int keepHeight_ = 0;
  int nextRow_ = 0;
};

} // namespace

// libcups sets aside a line buffer as large as a header's bytes per line
// (up to 4 GiB) before the header reaches us to be checked. Here such a
// request fails, as it may on a machine without that much memory, and
// libcups then refuses the header.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=256"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input{data, size, 0};
  cups_raster_t* raster = cupsRasterOpenIO(ReadInput, &input, CUPS_RASTER_READ);
  if (!raster) return 0;
  CheckingSink sink;
  quillory::cups::ReadRasterPages(raster, sink, nullptr);
  cupsRasterClose(raster);
  return 0;
}
