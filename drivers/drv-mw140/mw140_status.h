#pragma once
// The MW140's status replies: blocks of 32 bytes the printer sends on its
// own (after it was initialised, after a sheet), of which bytes 8 and 9 say
// what is wrong.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace quillory::mw140 {

inline constexpr size_t kStatusBlockBytes = 32;
// How long the printer may take with a block before it counts as silent.
inline constexpr int kStatusWaitMs = 100;
// Ready blocks passed over before the printer counts as ready: a printer
// that never stops repeating itself must not hold the job for ever.
inline constexpr int kMostReadyBlocks = 64;

// The result a block stands for: 0 when both error bytes are 0, else 101
// (out of paper), 102 (paper jam) or 104 (any other fault, reported as
// timed out).
int StatusOfBlock(std::span<const uint8_t, kStatusBlockBytes> block);

// Receives into `buffer` for at most timeoutMs, as OutLibRcvData does: 0 and
// *length bytes, or a port failure.
using StatusReceiver = std::function<int(uint8_t* buffer, int* length, int timeoutMs)>;

// Reads blocks until one reports an error (its result is returned) or the
// printer stops sending: a read that fails or ends without a whole block
// within kStatusWaitMs gives 0. Ready blocks are passed over, at most
// kMostReadyBlocks of them.
int ReadStatus(const StatusReceiver& receive);

} // namespace quillory::mw140
