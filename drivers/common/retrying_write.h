#pragma once
// Port output helpers of the raster drivers that skip blank lines and repeat
// a write the port refused.
#include "interfaces/outlib.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quillory {

// Calls write() until it returns 0 or `attempts` calls were made (at least
// one); returns the first success or the last failure.
template <class Write>
int RetryWrite(int attempts, Write&& write) {
  int result = write();
  for (int made = 1; result != 0 && made < attempts; ++made) result = write();
  return result;
}

// The writes below return the driver contract's codes: a port failure comes
// back translated by MapPortResult (drivers/common/port_result.h).

// Writes the bytes to the port again while it reports failure, at most
// `attempts` times. A failed write may have got part of the bytes out (a line
// that stalls mid-write): the next attempt sends only the rest, so the
// printer receives every byte once. From the second attempt on, the progress
// status says "waiting for the printer (attempt n of N)"; it is cleared when
// the write ends.
int RetryingWrite(OutLibHandle port, std::span<const uint8_t> bytes, int attempts);
int RetryingWrite(OutLibHandle port, std::string_view bytes, int attempts);

// One write, no retry.
int WriteOnce(OutLibHandle port, std::span<const uint8_t> bytes);
int WriteOnce(OutLibHandle port, std::string_view bytes);

// True when no byte holds a black dot (an empty span is blank).
bool IsBlankLine(std::span<const uint8_t> bytes);

} // namespace quillory
