#include "platform/imgdecmp/input_reader.h"

#include <algorithm>
#include <new>

namespace quillory::imgdecmp {

namespace {
// Read through a buffer of this size and appended, so that a small file
// touches only the memory it fills.
constexpr uint64_t kChunkBytes = 16 * 1024;
}

int32_t ReadAllInput(const ImageDecodeRequest& request, uint64_t cap, std::vector<uint8_t>& out) {
  out.clear();
  try {
    if (request.inputBytes > cap) return QY_IMAGE_E_INPUT_TOO_LARGE;
    out.assign(request.inputBuffer, request.inputBuffer + request.inputBytes);
    if (!request.readData) return QY_IMAGE_OK;
    for (;;) {
      // Ask for one byte beyond the cap so that a source which still has
      // data at the cap is told apart from one that ends exactly there.
      const uint64_t room = cap + 1 - out.size();
      const auto want = static_cast<uint32_t>(std::min(kChunkBytes, room));
      uint8_t chunk[kChunkBytes];
      const uint32_t got = request.readData(chunk, want, request.userValue);
      if (got > want) {
        out.clear();
        return QY_IMAGE_E_INPUT_TOO_LARGE;
      }
      out.insert(out.end(), chunk, chunk + got);
      if (out.size() > cap) {
        out.clear();
        return QY_IMAGE_E_INPUT_TOO_LARGE;
      }
      if (got == 0) return QY_IMAGE_OK;
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    out.shrink_to_fit();
    return QY_IMAGE_E_OUT_OF_MEMORY;
  }
}

} // namespace quillory::imgdecmp
