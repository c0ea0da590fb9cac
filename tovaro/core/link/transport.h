#pragma once
// The byte pipe under a conversion link: a TCP socket in use, bytes in memory
// when a parser is exercised on its own. Results are transport statuses.
#include <chrono>
#include <cstdint>
#include <span>

namespace quillory::tovaro {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

class Transport {
public:
  virtual ~Transport() = default;
  // Sends every byte before the deadline (kNetSendFailed otherwise).
  virtual int Send(std::span<const uint8_t> bytes, Deadline deadline) = 0;
  // Fills `into` completely before the deadline, or kNetReceiveShort when the
  // time runs out, the peer closes or the receive fails.
  virtual int Receive(std::span<uint8_t> into, Deadline deadline) = 0;
  virtual void Close() = 0;
};

// A deadline `tenths` tenths of a second from now.
inline Deadline DeadlineIn(int tenths) { return Clock::now() + std::chrono::milliseconds(int64_t{tenths} * 100); }

} // namespace quillory::tovaro
