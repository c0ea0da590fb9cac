#include "conduit/tcp_transport.h"

#include "conduit/port_error.h"
#include "conduit/port_settings.h"
#include "interfaces/outlib.h"

#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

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

// False once the connection is gone (reset by the printer, or closed): what
// is still queued can no longer leave.
bool StillConnected(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
  return info.tcpi_state == TCP_ESTABLISHED || info.tcpi_state == TCP_CLOSE_WAIT;
}

// Waits until the printer has acknowledged every byte written to the socket:
// a write only hands bytes to the send queue, so without this a printer that
// never reads would look like one that printed. A printer that is still
// taking the job (the queue shrinks) is waited for however long it takes;
// the time-out counts only the time in which it took nothing, as a write's
// does. False when the queue stood still for the whole time-out, or the
// connection is gone.
bool WaitUntilSent(int fd, int timeoutMs) {
  auto pause = std::chrono::milliseconds(1);
  Deadline stillFor(timeoutMs);
  int unsent = 0;
  if (::ioctl(fd, SIOCOUTQ, &unsent) != 0) return false;
  while (unsent > 0) {
    const int remaining = stillFor.RemainingMs();
    if (remaining == 0 || !StillConnected(fd)) return false;
    std::this_thread::sleep_for(std::min(pause, std::chrono::milliseconds(remaining)));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
    int now = 0;
    if (::ioctl(fd, SIOCOUTQ, &now) != 0) return false;
    if (now < unsent) {
      // The printer took some: the time-out starts again.
      stillFor = Deadline(timeoutMs);
      pause = std::chrono::milliseconds(1);
    }
    unsent = now;
  }
  return true;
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
  // The job counts as delivered only once the printer took it; a printer
  // that takes nothing for the write time-out fails the job. A write time-out
  // set shorter than the close linger still gives the printer that long: a
  // moment's pause at the end must not throw the rest of the job away.
  const int stillMs = std::max(writeTimeoutMs(), kCloseLingerMs);
  if (!WaitUntilSent(fd(), stillMs)) {
    // Reset the connection rather than leave the rest of the job queued: the
    // job was reported as failed, so it must not print later on its own.
    const std::string reason =
        StillConnected(fd()) ? "it took nothing for " + std::to_string(stillMs) + " ms" : "the connection was closed";
    const linger reset{1, 0};
    ::setsockopt(fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    const std::string printer = name();
    FdTransport::Close();
    return PortFailure(OUTLIB_ERR_WRITE, "cannot deliver the job to " + printer + ": " + reason);
  }
  // Send our end-of-stream first and read away what the printer still says:
  // closing with unread bytes would reset the connection and could throw
  // away the end of the job that is still queued for sending.
  ::shutdown(fd(), SHUT_WR);
  Deadline deadline(kCloseLingerMs);
  uint8_t sink[4096];
  for (;;) {
    size_t received = 0;
    int result = ReceiveSome(fd(), sink, &received, deadline.RemainingMs());
    if (result != OUTLIB_OK || deadline.RemainingMs() == 0) break;
  }
  return FdTransport::Close();
}

} // namespace quillory::conduit
