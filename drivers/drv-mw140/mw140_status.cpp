#include "drivers/drv-mw140/mw140_status.h"

#include "drivers/common/driver_contract.h"

#include <array>
#include <chrono>

namespace quillory::mw140 {

namespace {

// One block: the pieces that arrive within the wait are put together, so a
// block the line delivers in parts still counts. False when the printer
// fails or falls silent before 32 bytes are in.
bool ReceiveBlock(const StatusReceiver& receive, std::array<uint8_t, kStatusBlockBytes>& block) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStatusWaitMs);
  size_t have = 0;
  while (have < block.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (have > 0 && left <= 0) return false;
    int length = static_cast<int>(block.size() - have);
    if (receive(block.data() + have, &length, left > 0 ? static_cast<int>(left) : 0) != 0) return false;
    if (length <= 0 || static_cast<size_t>(length) > block.size() - have) return false;
    have += static_cast<size_t>(length);
  }
  return true;
}

} // namespace

int StatusOfBlock(std::span<const uint8_t, kStatusBlockBytes> block) {
  const uint8_t first = block[8];
  const uint8_t second = block[9];
  if (first != 0) {
    if (first & 0x01) return PRN_STATUS_PAPER_OUT;
    if (first & 0x04) return PRN_STATUS_PAPER_JAM;
    return PRN_STATUS_TIMEOUT;
  }
  if (second != 0) return (second & 0x41) ? PRN_STATUS_PAPER_OUT : PRN_STATUS_TIMEOUT;
  return PRN_OK;
}

int ReadStatus(const StatusReceiver& receive) {
  std::array<uint8_t, kStatusBlockBytes> block{};
  for (int ready = 0; ready < kMostReadyBlocks; ++ready) {
    if (!ReceiveBlock(receive, block)) return PRN_OK;
    if (const int status = StatusOfBlock(block); status != PRN_OK) return status;
  }
  return PRN_OK;
}

} // namespace quillory::mw140
