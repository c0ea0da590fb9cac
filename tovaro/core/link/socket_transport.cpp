/*
 * Opens TCP connections over IPv4 and moves bytes over them under deadlines. Connect resolves the
 * host, then makes a limited number of attempts on a non-blocking socket, telling the callback
 * about each one so that it can cancel. Send and Receive loop until the whole buffer is through,
 * sleeping in WaitFor whenever the socket is not ready. That works only because the sockets are
 * non-blocking: a blocking call would not heed the deadline.
 */
#include "tovaro/core/link/socket_transport.h"

#include "platform/system.h"
#include "tovaro/core/link/status_codes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace quillory::tovaro {

namespace {

constexpr size_t kLongestAddressText = 63;

int MillisecondsUntil(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  // One is added because the cast rounds down: with 2.7 ms left the wait is 3 ms, not 2, so poll
  // does not wake just short of the deadline. Less than a whole millisecond already counts as
  // expired above. The cap keeps a distant deadline within an int.
  return static_cast<int>(std::min<int64_t>(left + 1, 1 << 30));
}

// Waits for the events until the deadline; true when the socket is ready.
bool WaitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    // Worked out anew on each round, so a wait broken by a signal does not start over with the
    // full time.
    const int wait = MillisecondsUntil(deadline);
    if (wait == 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, wait);
    if (n < 0 && errno == EINTR) continue;
    // An error or hang-up on the socket also counts as ready; the caller's next socket call then
    // reports it.
    return n > 0;
  }
}

bool IsAddressText(std::string_view host) {
  if (host.empty()) return false;
  return std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }) &&
         std::count(host.begin(), host.end(), '.') == 3;
}

struct AddrInfoFree {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// Tells the callback a text; false when it answered 0 (cancel).
bool Tell(StatusCallback callback, void* user, const std::string& text) {
  if (!callback) return true;
  // Widened one char at a time, which is right for the plain ASCII texts used here.
  std::u16string wide(text.begin(), text.end());
  return callback(1, wide.c_str(), user) != 0;
}

std::string AttemptText(int attempt) { return "Connect attempt [" + std::to_string(attempt) + "]..."; }

conduit::UniqueFd NewSocket(int* status) {
  conduit::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) {
    *status = kNetNoSocket;
    return {};
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    *status = kNetNonBlockingFailed;
    return {};
  }
  *status = kNetOk;
  return fd;
}

enum class Attempt { Connected, Failed, Waited };

// One connect attempt on the non-blocking socket. A connection still under
// way is waited for up to the retry wait, so a near server answers at once;
// an attempt that failed outright leaves the retry wait to the caller.
Attempt TryConnect(int fd, const sockaddr_in& address) {
  // A repeated attempt on the same socket can find that the earlier one has meanwhile succeeded,
  // which connect reports as EISCONN.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EISCONN)
    return Attempt::Connected;
  // These three mean that the connection is still being made, started now or by an earlier
  // attempt.
  if (errno != EINPROGRESS && errno != EALREADY && errno != EINTR) return Attempt::Failed;
  if (!WaitFor(fd, POLLOUT, Clock::now() + std::chrono::milliseconds(kConnectRetryWaitMs))) return Attempt::Waited;
  // A socket turns writable when connecting fails as well, so only SO_ERROR tells the two outcomes
  // apart.
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return Attempt::Failed;
  return Attempt::Connected;
}

} // namespace

int ResolveHost(std::string_view host, in_addr* address) {
  if (IsAddressText(host)) {
    const std::string text(host.substr(0, kLongestAddressText));
    return ::inet_pton(AF_INET, text.c_str(), address) == 1 ? kNetOk : kNetHostNotResolved;
  }
  // A zero byte inside the name would end the C string early and look up a different, shorter
  // host.
  if (host.empty() || host.find('\0') != std::string_view::npos) return kNetHostNotResolved;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string name(host);
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return kNetHostNotResolved;
  std::unique_ptr<addrinfo, AddrInfoFree> list(found);
  // Only the first address found is used; the others are not tried.
  if (list->ai_addrlen < sizeof(sockaddr_in) || !list->ai_addr) return kNetHostNotResolved;
  *address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
  return kNetOk;
}

SocketTransport::SocketTransport(conduit::UniqueFd socket) : socket_(std::move(socket)) {
  // Turns off the gathering of small writes, so a short message leaves at once instead of waiting
  // for an acknowledgement.
  int one = 1;
  ::setsockopt(socket_.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const int flags = ::fcntl(socket_.get(), F_GETFL);
  // Set here too, so the deadlines hold for a socket that did not come from NewSocket.
  if (flags >= 0) ::fcntl(socket_.get(), F_SETFL, flags | O_NONBLOCK);
}

int SocketTransport::Connect(std::string_view host, uint16_t port, StatusCallback callback, void* user,
                             std::unique_ptr<SocketTransport>* connected) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (int status = ResolveHost(host, &address.sin_addr); status != kNetOk) return status;
  int status = kNetOk;
  conduit::UniqueFd fd = NewSocket(&status);
  if (!fd.valid()) return status;

  // The first attempt is announced before the loop; inside it each round announces the next one,
  // and the last round announces none.
  if (!Tell(callback, user, AttemptText(1))) return kNetCancelled;
  bool isConnected = false;
  for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
    const Attempt result = TryConnect(fd.get(), address);
    if (result == Attempt::Connected) {
      isConnected = true;
      break;
    }
    // An attempt that merely ran out of time keeps its socket, and the next round goes on waiting
    // for the same connection.
    if (result == Attempt::Failed) {
      qySleep(kConnectRetryWaitMs);
      // A socket whose connection was refused starts the next attempt afresh.
      fd = NewSocket(&status);
      if (!fd.valid()) return status;
    }
    if (attempt < kConnectAttempts && !Tell(callback, user, AttemptText(attempt + 1))) return kNetCancelled;
  }
  // The callback can still cancel at this point, even after a successful connection; *connected is
  // then left untouched.
  if (!Tell(callback, user, isConnected ? "Connected!" : "Failed to connect")) return kNetCancelled;
  if (!isConnected) return kNetNotConnected;
  *connected = std::make_unique<SocketTransport>(std::move(fd));
  return kNetOk;
}

int SocketTransport::Send(std::span<const uint8_t> bytes, Deadline deadline) {
  if (!socket_.valid()) return kNetSendFailed;
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a connection closed by the peer an ordinary error here rather than a
    // SIGPIPE, which by default ends the process.
    const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes = bytes.subspan(static_cast<size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    // Sending is tried first and waits only when the socket's buffer is full, so bytes that fit at
    // once go out even after the deadline. On failure part of the data may already have been sent.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(socket_.get(), POLLOUT, deadline)) continue;
    return kNetSendFailed;
  }
  return kNetOk;
}

int SocketTransport::Receive(std::span<uint8_t> into, Deadline deadline) {
  if (!socket_.valid()) return kNetReceiveShort;
  while (!into.empty()) {
    // Here the wait comes first, so once the deadline has passed the call fails even if bytes are
    // ready. Bytes received before a failure stay in the caller's buffer, but their number is not
    // reported.
    if (!WaitFor(socket_.get(), POLLIN, deadline)) return kNetReceiveShort;
    const ssize_t got = ::recv(socket_.get(), into.data(), into.size(), 0);
    if (got > 0) {
      into = into.subspan(static_cast<size_t>(got));
      continue;
    }
    // Readiness can prove false by the time recv runs; going round again waits under the same
    // deadline.
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return kNetReceiveShort; // the peer closed the connection, or the receive failed
  }
  return kNetOk;
}

void SocketTransport::Close() { socket_.Reset(); }

} // namespace quillory::tovaro
