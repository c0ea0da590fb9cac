#include "drivers/common/retrying_write.h"

#include <algorithm>
#include <climits>

namespace quillory {

namespace {

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

int WriteOnce(OutLibHandle port, std::span<const uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return OUTLIB_ERR_BAD_PARAMETER;
  return OutLibWrite(port, bytes.data(), static_cast<int>(bytes.size()));
}

int WriteOnce(OutLibHandle port, std::string_view bytes) { return WriteOnce(port, AsBytes(bytes)); }

int RetryingWrite(OutLibHandle port, std::span<const uint8_t> bytes, int attempts) {
  return RetryWrite(attempts, [&] { return WriteOnce(port, bytes); });
}

int RetryingWrite(OutLibHandle port, std::string_view bytes, int attempts) {
  return RetryingWrite(port, AsBytes(bytes), attempts);
}

bool IsBlankLine(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
}

} // namespace quillory
