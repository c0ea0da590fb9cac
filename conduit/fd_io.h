#pragma once
// Blocking-with-time-out writes and receives over a non-blocking descriptor.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillory::conduit {

enum class FdKind {
  Socket, // sent with MSG_NOSIGNAL
  Pipe,   // pipes and named pipes: SIGPIPE is held off around writes
  Other   // files, terminals, device files: they never raise SIGPIPE
};

// A pipe or named pipe is a Pipe, a socket a Socket, anything else Other.
FdKind KindOf(int fd);

// What a write achieved.
struct WriteOutcome {
  int result = 0;   // OUTLIB_OK, or OUTLIB_ERR_WRITE
  size_t taken = 0; // bytes the descriptor took, also before a failure
  int error = 0;    // errno of the failure; ETIMEDOUT when it stalled
};

// Writes every byte. Fails with OUTLIB_ERR_WRITE on an error or when the
// descriptor takes nothing for stallTimeoutMs (a slow device that keeps
// taking bytes never times out).
WriteOutcome WriteAll(int fd, FdKind kind, std::span<const uint8_t> bytes, int stallTimeoutMs);

// Waits up to timeoutMs (0: not at all) for data, then reads what is there
// without waiting further. 0 with *received >= 1, OUTLIB_ERR_TIMEOUT when
// nothing came, OUTLIB_ERR_READ when the peer closed or the read failed.
int ReceiveSome(int fd, std::span<uint8_t> buffer, size_t* received, int timeoutMs);

// A time-out spent by waiting on descriptors through the platform's wait
// (qyWaitForDescriptor), so a test can run it in its own time. Renew starts
// it again, as a printer that takes bytes does.
class WaitBudget {
public:
  explicit WaitBudget(int timeoutMs) : totalMs_(timeoutMs < 0 ? 0 : timeoutMs), leftMs_(totalMs_) {}
  // Waits for events on fd at most what is left (and at most stepMs when
  // stepMs > 0). Returns as poll(): >0 with *revents, 0 when the wait ended
  // without events, -1 on a failure (errno).
  int Wait(int fd, short events, short* revents, int stepMs = 0);
  bool Spent() const { return leftMs_ == 0; }
  int LeftMs() const { return leftMs_; }
  void Renew() { leftMs_ = totalMs_; }

private:
  int totalMs_;
  int leftMs_;
};

// Milliseconds left until a deadline set timeoutMs from now, never negative.
class Deadline {
public:
  explicit Deadline(int timeoutMs);
  int RemainingMs() const;

private:
  int64_t endNs_;
};

} // namespace quillory::conduit
