#include "conduit/tcp_transport.h"

#include "conduit/port_error.h"
#include "conduit/port_settings.h"
#include "interfaces/outlib.h"
#include "platform/error_detail.h"

#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

namespace quillory::conduit {

namespace {

constexpr int kCloseLingerMs = 2000;

struct AddrInfoFree {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// Connects a non-blocking socket to one address within the deadline. On
// failure *error holds the errno, ETIMEDOUT when the deadline passed.
UniqueFd ConnectOne(const addrinfo& address, const Deadline& deadline, int* error) {
  auto fail = [error](int reason) {
    *error = reason;
    return UniqueFd{};
  };
  UniqueFd fd(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
  if (!fd.valid()) return fail(errno);
  if (::connect(fd.get(), address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return fail(errno);
    for (;;) {
      pollfd p{fd.get(), POLLOUT, 0};
      int ready = ::poll(&p, 1, deadline.RemainingMs());
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return fail(errno);
      if (ready == 0) return fail(ETIMEDOUT); // connect time-out
      break;
    }
    int failure = 0;
    socklen_t length = sizeof failure;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0) return fail(errno);
    if (failure != 0) return fail(failure);
  }
  int one = 1;
  ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

int Unsent(int fd) {
  int unsent = 0;
  return ::ioctl(fd, SIOCOUTQ, &unsent) == 0 ? unsent : -1;
}

// What the printer did at the end of the job.
enum class Ending {
  Delivered, // it took every byte and closed, or keeps the connection open
  Closed,    // it closed before taking every byte
  Reset,     // it reset the connection
  Stalled,   // it took nothing for the whole time-out
};

// Reads away what the printer says; tells whether it closed (end of stream)
// or the connection failed (*error), or neither (0 and no error).
bool ReadAway(int fd, int* error) {
  uint8_t sink[4096];
  *error = 0;
  for (;;) {
    const ssize_t n = ::read(fd, sink, sizeof sink);
    if (n > 0) continue;
    if (n == 0) {
      // A reset that follows the printer's own close shows only here.
      int failure = 0;
      socklen_t length = sizeof failure;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) == 0) *error = failure;
      return true;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
    *error = errno;
    return true;
  }
}

// Proves the job arrived. A write only hands bytes to the send queue, and
// the printer's kernel acknowledging them does not mean the printer read
// them: a printer that closes with bytes unread resets the connection. So:
// wait until every byte is acknowledged (the time-out counts only time in
// which the printer took nothing, as a write's does), then end our side and
// wait up to the linger for the printer's close. A close before the queue
// emptied, a reset or an error means bytes were lost.
Ending FinishJob(int fd, int stallMs, int lingerMs) {
  WaitBudget stall(stallMs);
  int unsent = Unsent(fd);
  int pause = 1;
  while (unsent != 0) {
    if (unsent < 0 || stall.Spent()) return Ending::Stalled;
    short revents = 0;
    if (stall.Wait(fd, POLLIN, &revents, pause) < 0) return Ending::Stalled;
    int error = 0;
    if (revents != 0 && ReadAway(fd, &error)) {
      // The printer ended the connection. Every byte it acknowledged before
      // its own close it also read, or it would have reset instead.
      if (error == ECONNRESET || error == EPIPE) return Ending::Reset;
      if (error != 0 || Unsent(fd) != 0) return Ending::Closed;
      return Ending::Delivered;
    }
    const int now = Unsent(fd);
    pause = std::min(pause * 2, 20);
    if (now >= 0 && now < unsent) {
      stall.Renew(); // the printer took some
      pause = 1;
    }
    unsent = now;
  }
  ::shutdown(fd, SHUT_WR);
  WaitBudget linger(lingerMs);
  while (!linger.Spent()) {
    short revents = 0;
    const int ready = linger.Wait(fd, POLLIN, &revents);
    if (ready < 0) return Ending::Reset;
    if (ready == 0) continue;
    int error = 0;
    if (!ReadAway(fd, &error)) continue;
    if (error == 0) return Ending::Delivered;
    return error == ECONNRESET || error == EPIPE ? Ending::Reset : Ending::Closed;
  }
  // Still open after taking every byte: the printer keeps its end, which is
  // fine.
  return Ending::Delivered;
}

} // namespace

int TcpTransport::Open() {
  if (IsOpen()) return OUTLIB_OK;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  const std::string name = request_.host + ":" + request_.port;
  addrinfo* found = nullptr;
  if (int failure = ::getaddrinfo(request_.host.c_str(), request_.port.c_str(), &hints, &found); failure != 0 || !found) {
    return PortFailure(OUTLIB_ERR_OPEN, "cannot connect to " + name + ": the host name \"" + request_.host +
                                            "\" is unknown (" + (failure ? ::gai_strerror(failure) : "no address") + ")");
  }
  std::unique_ptr<addrinfo, AddrInfoFree> list(found);
  // One time-out for the whole attempt, however many addresses the name has.
  const int timeoutMs = PortTimeoutSetting("tcp", "connect_timeout_ms", 5000);
  Deadline deadline(timeoutMs);
  int error = 0;
  for (const addrinfo* address = list.get(); address; address = address->ai_next) {
    UniqueFd fd = ConnectOne(*address, deadline, &error);
    if (fd.valid()) {
      Attach(std::move(fd), /*readable=*/true, PortTimeoutSetting("tcp", "write_timeout_ms", 30000), name);
      return OUTLIB_OK;
    }
    if (deadline.RemainingMs() == 0) break;
  }
  const std::string reason =
      error == ETIMEDOUT ? "no answer within " + std::to_string(timeoutMs) + " ms" : SystemReason(error);
  return PortFailure(OUTLIB_ERR_OPEN, "cannot connect to " + name + ": " + reason);
}

int TcpTransport::Close() {
  if (!IsOpen()) return OUTLIB_OK;
  const std::string printer = name();
  // Reset the connection rather than leave the rest of the job queued: the
  // job was reported as failed, so it must not print later on its own.
  auto reset = [this] {
    const linger now{1, 0};
    ::setsockopt(fd(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
  };
  if (lastWriteFailed()) {
    // The write already waited its time-out and said why it failed.
    reset();
    return CloseAfterFailedWrite();
  }
  // A write time-out set shorter than the close linger still gives the
  // printer that long: a moment's pause at the end must not throw the rest
  // of the job away.
  const int stillMs = std::max(writeTimeoutMs(), kCloseLingerMs);
  const Ending ending = FinishJob(fd(), stillMs, kCloseLingerMs);
  if (ending == Ending::Delivered) return FdTransport::Close();
  reset();
  FdTransport::Close();
  const std::string reason = ending == Ending::Stalled ? "it took nothing for " + std::to_string(stillMs) + " ms"
                             : ending == Ending::Reset ? std::string(kClosedBeforeWholeJob) + " (it reset the connection)"
                                                       : std::string(kClosedBeforeWholeJob);
  return PortFailure(OUTLIB_ERR_WRITE, "cannot deliver the job to " + printer + ": " + reason,
                     ending == Ending::Stalled ? QY_FAILURE_TIMED_OUT : QY_FAILURE_CLOSED);
}

} // namespace quillory::conduit
