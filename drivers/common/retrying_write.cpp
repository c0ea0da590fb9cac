/*
 * Sends byte runs to the port, once or with repeats, and translates port results into the driver
 * contract's codes. The text overloads only reinterpret their characters as bytes and join the
 * same path. RetryingWrite keeps its position across attempts, while RetryWrite decides whether
 * another is made.
 */
#include "drivers/common/retrying_write.h"

#include "drivers/common/port_result.h"
#include "platform/progress.h"

#include <algorithm>
#include <climits>
#include <string>

namespace quillory {

namespace {

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

int WriteOnce(OutLibHandle port, std::span<const uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return MapPortResult(OUTLIB_ERR_BAD_PARAMETER);
  return MapPortResult(OutLibWrite(port, bytes.data(), static_cast<int>(bytes.size())));
}

int WriteOnce(OutLibHandle port, std::string_view bytes) { return WriteOnce(port, AsBytes(bytes)); }

int RetryingWrite(OutLibHandle port, std::span<const uint8_t> bytes, int attempts) {
  // The port takes an int length, so longer runs are refused before anything is sent.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return MapPortResult(OUTLIB_ERR_BAD_PARAMETER);
  size_t sent = 0; // what the port took in earlier attempts
  int made = 0;
  const int result = RetryWrite(attempts, [&] {
    if (++made > 1) {
      const std::string waiting = "waiting for the printer (attempt " + std::to_string(made) + " of " +
                                  std::to_string(std::max(attempts, 1)) + ")";
      qyProgressStatus(waiting.c_str());
    }
    const std::span<const uint8_t> rest = bytes.subspan(sent);
    int taken = 0;
    const int written = OutLibWriteCounted(port, rest.data(), static_cast<int>(rest.size()), &taken);
    // If 400 of 1000 bytes go out before a failure, the next attempt offers the remaining 600.
    // Clamping the count keeps sent within the span, as subspan requires.
    sent += std::min(static_cast<size_t>(std::max(taken, 0)), rest.size());
    return MapPortResult(written);
  });
  if (made > 1) qyProgressStatus(nullptr);
  return result;
}

int RetryingWrite(OutLibHandle port, std::string_view bytes, int attempts) {
  return RetryingWrite(port, AsBytes(bytes), attempts);
}

bool IsBlankLine(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
}

} // namespace quillory
