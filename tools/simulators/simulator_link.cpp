/*
 * Runs a simulated printer's line on one worker thread. RunTcp accepts connections one at a time
 * and gives each to Serve; a pseudo-terminal goes to Serve directly, as connection 1. Serve reads
 * chunks, copies them to the capture file when one is open and calls the handlers. Stop writes to
 * a wake pipe that the blocking poll also watches, so the thread has left its loops before the
 * descriptors are closed. Send finds the current connection in servedFd_, under a mutex.
 */
#include "tools/simulators/simulator_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillory::sim {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Waits until `fd` has an event or the wake pipe is written. Returns the
// events of `fd`, or -1 when the link is stopping or polling failed.
int WaitForEvents(int fd, int wakeFd) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // The wake byte is not read out, so the pipe stays readable: after Serve has left its loop
    // because of it, RunTcp's next wait returns -1 as well.
    if (fds[1].revents) return -1;
    return fds[0].revents;
  }
}

} // namespace

SimulatorLink::SimulatorLink(Handlers handlers) : handlers_(std::move(handlers)) {
  // Without the pipe the thread could not be woken from poll, so both start methods refuse to run
  // when wakeFds_[0] is negative.
  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) wakeFds_[0] = wakeFds_[1] = -1;
}

SimulatorLink::~SimulatorLink() {
  Stop();
  CloseFd(captureFd_);
  CloseFd(wakeFds_[0]);
  CloseFd(wakeFds_[1]);
}

bool SimulatorLink::CaptureTo(const std::string& path) {
  CloseFd(captureFd_);
  captureFd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return captureFd_ >= 0;
}

bool SimulatorLink::StartTcp(int port) {
  if (thread_.joinable() || wakeFds_[0] < 0) return false;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  // getsockname overwrites addr with the bound address, so a request for port 0 still leaves the
  // number the system picked in port_.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 4) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    CloseFd(listenFd_);
    return false;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { RunTcp(); });
  return true;
}

bool SimulatorLink::StartPseudoTerminal() {
  if (thread_.joinable() || wakeFds_[0] < 0) return false;
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd_ < 0) return false;
  const char* name = nullptr;
  if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0 || !(name = ::ptsname(masterFd_))) {
    CloseFd(masterFd_);
    return false;
  }
  devicePath_ = name;
  // Holding the slave open keeps the master readable between the driver's
  // opens; raw mode keeps the line discipline from touching binary data.
  slaveFd_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveFd_ >= 0) {
    termios tio{};
    if (::tcgetattr(slaveFd_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(slaveFd_, TCSANOW, &tio);
    }
  }
  thread_ = std::thread([this] { Serve(masterFd_, 1); });
  return true;
}

void SimulatorLink::Stop() {
  if (thread_.joinable()) {
    const char byte = 1;
    (void)!::write(wakeFds_[1], &byte, 1);
    thread_.join();
  }
  CloseFd(listenFd_);
  CloseFd(slaveFd_);
  CloseFd(masterFd_);
}

bool SimulatorLink::Send(std::span<const uint8_t> bytes) {
  // Held for the whole message, so the bytes of two sending threads do not mix and Serve cannot
  // retire the descriptor halfway.
  std::lock_guard lock(sendMutex_);
  if (servedFd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE. A call may
    // take part of the data: if 6,000 of 10,000 bytes go out, the next round sends the remaining
    // 4,000.
    const ssize_t n = ::send(servedFd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
      // A pseudo-terminal is written as a file.
      const ssize_t w = ::write(servedFd_, bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += static_cast<size_t>(w);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void SimulatorLink::RunTcp() {
  int connection = 0;
  for (;;) {
    const int events = WaitForEvents(listenFd_, wakeFds_[0]);
    if (events < 0) return;
    if (!(events & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Serve(fd, ++connection);
    ::close(fd);
  }
}

void SimulatorLink::Serve(int fd, int connection) {
  {
    std::lock_guard lock(sendMutex_);
    servedFd_ = fd;
  }
  // Called after servedFd_ is set and with the mutex released, so this handler can already call
  // Send.
  if (handlers_.opened) handlers_.opened(connection);
  uint8_t buffer[4096];
  for (;;) {
    if (WaitForEvents(fd, wakeFds_[0]) < 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break; // the peer closed the connection
    // A failed capture write loses the rest of this chunk in the file only; the handler below
    // still gets the whole chunk.
    for (ssize_t written = 0, w = 0; captureFd_ >= 0 && written < n; written += w)
      if ((w = ::write(captureFd_, buffer + written, static_cast<size_t>(n - written))) <= 0) break;
    if (handlers_.received) handlers_.received(connection, std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
  }
  {
    // Cleared before RunTcp closes the descriptor. Otherwise Send could write to a number the
    // system has since given to something else.
    std::lock_guard lock(sendMutex_);
    servedFd_ = -1;
  }
  if (handlers_.closed) handlers_.closed(connection);
}

} // namespace quillory::sim
