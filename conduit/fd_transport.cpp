/*
 * Carries a job over one descriptor and turns what WriteAll and ReceiveSome report into a result
 * code with a recorded reason. A subclass's Open hands the descriptor over through Attach; before
 * that, and again after a close, Write and Receive return OUTLIB_ERR_NOT_OPEN. Write leaves behind
 * the count taken and a failed flag, which a subclass can consult when it closes.
 */
#include "conduit/fd_transport.h"

#include "conduit/port_error.h"
#include "interfaces/outlib.h"
#include "platform/error_detail.h"

#include <cerrno>

#include <termios.h>
#include <unistd.h>

namespace quillory::conduit {

void FdTransport::Attach(UniqueFd fd, bool readable, int writeTimeoutMs, std::string name) {
  // Both probes need the descriptor, so they run before fd is moved into the member.
  kind_ = KindOf(fd.get());
  terminal_ = ::isatty(fd.get()) == 1;
  fd_ = std::move(fd);
  readable_ = readable;
  writeTimeoutMs_ = writeTimeoutMs;
  name_ = std::move(name);
}

int FdTransport::Write(std::span<const uint8_t> bytes) {
  // Cleared before the open check, so a refused write does not show an earlier write's count.
  lastWriteTaken_ = 0;
  if (!fd_.valid()) return OUTLIB_ERR_NOT_OPEN;
  const WriteOutcome outcome = WriteAll(fd_.get(), kind_, bytes, writeTimeoutMs_);
  lastWriteTaken_ = outcome.taken;
  lastWriteFailed_ = outcome.result != OUTLIB_OK;
  if (outcome.result == OUTLIB_OK) return OUTLIB_OK;
  // EPIPE and ECONNRESET count as a close only on a socket, EIO and EPIPE as a hang-up only on a
  // terminal. EPIPE on a pipe therefore ends in the system's own text with QY_FAILURE_OTHER.
  std::string reason;
  int kind = QY_FAILURE_OTHER;
  if (outcome.error == ETIMEDOUT) {
    reason = "it took nothing for " + std::to_string(writeTimeoutMs_) + " ms";
    kind = QY_FAILURE_TIMED_OUT;
  } else if (kind_ == FdKind::Socket && (outcome.error == EPIPE || outcome.error == ECONNRESET)) {
    reason = std::string(kClosedBeforeWholeJob) + (outcome.error == ECONNRESET ? " (it reset the connection)" : "");
    kind = QY_FAILURE_CLOSED;
  } else if ((outcome.error == EIO || outcome.error == EPIPE) && terminal_) {
    reason = kHungUpBeforeWholeJob;
    kind = QY_FAILURE_CLOSED;
  } else {
    reason = SystemReason(outcome.error);
  }
  return PortFailure(outcome.result, "cannot write to " + name_ + ": " + reason, kind);
}

int FdTransport::CloseAfterFailedWrite() {
  // Must come before the Reset, while the descriptor is still held.
  if (terminal_) ::tcflush(fd_.get(), TCOFLUSH);
  fd_.Reset();
  lastWriteFailed_ = false;
  return OUTLIB_OK;
}

int FdTransport::Receive(std::span<uint8_t> buffer, size_t* received, int timeoutMs) {
  *received = 0;
  if (!fd_.valid()) return OUTLIB_ERR_NOT_OPEN;
  // Files and the spooler never answer: say so at once instead of waiting.
  if (!readable_) return PortFailure(OUTLIB_ERR_TIMEOUT, name_ + " gives no answers");
  const int result = ReceiveSome(fd_.get(), buffer, received, timeoutMs);
  if (result == OUTLIB_ERR_TIMEOUT)
    return PortFailure(result, "no answer from " + name_ + " within " + std::to_string(timeoutMs) + " ms",
                       QY_FAILURE_TIMED_OUT);
  if (result == OUTLIB_ERR_READ)
    return PortFailure(result, name_ + " closed the connection or cannot be read", QY_FAILURE_CLOSED);
  return result;
}

int FdTransport::Close() {
  fd_.Reset();
  lastWriteFailed_ = false;
  return OUTLIB_OK;
}

} // namespace quillory::conduit
