#include "conduit/fd_io.h"

#include "interfaces/outlib.h"
#include "platform/system.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <optional>

namespace quillory::conduit {

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Keeps SIGPIPE blocked on this thread for the guard's lifetime, so writing
// to a pipe whose reader has gone gives EPIPE instead of killing the process.
// A SIGPIPE raised meanwhile is taken off the pending set before the old mask
// comes back, unless one was already pending for someone else.
class SigpipeGuard {
public:
  SigpipeGuard() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) == 0) alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    blocked_ = pthread_sigmask(SIG_BLOCK, &pipeOnly_, &old_) == 0;
  }
  ~SigpipeGuard() {
    if (!blocked_) return;
    if (raised_ && !alreadyPending_) {
      timespec zero{0, 0};
      while (sigtimedwait(&pipeOnly_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;
  void NoteBrokenPipe() { raised_ = true; }

private:
  sigset_t pipeOnly_;
  sigset_t old_;
  bool blocked_ = false;
  bool alreadyPending_ = false;
  bool raised_ = false;
};

} // namespace

int WaitBudget::Wait(int fd, short events, short* revents, int stepMs) {
  *revents = 0;
  const int length = stepMs > 0 ? std::min(stepMs, leftMs_) : leftMs_;
  uint32_t waited = 0;
  const int ready = qyWaitForDescriptor(fd, events, static_cast<uint32_t>(length), &waited);
  // A wait that ran out counts whole, so a loop of short waits always ends.
  if (ready == 0) waited = std::max(waited, static_cast<uint32_t>(length));
  leftMs_ -= static_cast<int>(std::min(waited, static_cast<uint32_t>(leftMs_)));
  if (ready <= 0) return ready;
  *revents = static_cast<short>(ready);
  return 1;
}

Deadline::Deadline(int timeoutMs) : endNs_(NowNs() + static_cast<int64_t>(std::max(timeoutMs, 0)) * 1000000) {}

int Deadline::RemainingMs() const {
  int64_t left = endNs_ - NowNs();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<int64_t>((left + 999999) / 1000000, INT_MAX));
}

FdKind KindOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return FdKind::Pipe; // unknown: take the careful way
  if (S_ISSOCK(info.st_mode)) return FdKind::Socket;
  if (S_ISFIFO(info.st_mode)) return FdKind::Pipe;
  return FdKind::Other;
}

WriteOutcome WriteAll(int fd, FdKind kind, std::span<const uint8_t> bytes, int stallTimeoutMs) {
  std::optional<SigpipeGuard> guard;
  if (kind == FdKind::Pipe) guard.emplace();
  WriteOutcome outcome;
  auto fail = [&outcome](int error) {
    outcome.result = OUTLIB_ERR_WRITE;
    outcome.error = error;
    return outcome;
  };
  bool hungUp = false; // the last poll reported an error or hang-up
  while (outcome.taken < bytes.size()) {
    const uint8_t* at = bytes.data() + outcome.taken;
    size_t left = bytes.size() - outcome.taken;
    ssize_t n = kind == FdKind::Socket ? ::send(fd, at, left, MSG_NOSIGNAL) : ::write(fd, at, left);
    if (n > 0) {
      outcome.taken += static_cast<size_t>(n);
      hungUp = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      const int error = errno;
      if (error == EPIPE && guard) guard->NoteBrokenPipe();
      return fail(error);
    }
    // A descriptor that reports a hang-up yet takes nothing never will.
    if (hungUp) return fail(EPIPE);
    // Nothing taken: wait until the descriptor can take more. The time-out
    // counts only time in which nothing was taken.
    short revents = 0;
    WaitBudget stall(stallTimeoutMs);
    int ready = 0;
    while ((ready = stall.Wait(fd, POLLOUT, &revents)) == 0 && !stall.Spent()) {
    }
    if (ready < 0) return fail(errno);
    if (ready == 0) return fail(ETIMEDOUT); // stalled
    if (revents & POLLNVAL) return fail(EBADF);
    // POLLERR/POLLHUP: the next write reports the error.
    hungUp = (revents & (POLLERR | POLLHUP)) != 0;
  }
  return outcome;
}

int ReceiveSome(int fd, std::span<uint8_t> buffer, size_t* received, int timeoutMs) {
  *received = 0;
  if (buffer.empty()) return OUTLIB_OK;
  WaitBudget deadline(timeoutMs);
  for (;;) {
    short revents = 0;
    int ready = deadline.Wait(fd, POLLIN, &revents);
    if (ready < 0) return OUTLIB_ERR_READ;
    if (ready == 0) return OUTLIB_ERR_TIMEOUT;
    if (revents & POLLNVAL) return OUTLIB_ERR_READ;
    // Read what is there now, without waiting for the rest.
    while (*received < buffer.size()) {
      ssize_t n = ::read(fd, buffer.data() + *received, buffer.size() - *received);
      if (n > 0) {
        *received += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // End of stream or a read error (a hung-up terminal gives EIO). Bytes
      // read before it are still delivered; the next call reports the close.
      return *received > 0 ? OUTLIB_OK : OUTLIB_ERR_READ;
    }
    if (*received > 0) return OUTLIB_OK;
    // Readable by hang-up yet nothing to read: the peer is gone.
    if (revents & (POLLERR | POLLHUP)) return OUTLIB_ERR_READ;
    if (deadline.Spent()) return OUTLIB_ERR_TIMEOUT;
  }
}

} // namespace quillory::conduit
