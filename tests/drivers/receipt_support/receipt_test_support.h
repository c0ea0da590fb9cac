#pragma once
// Test helpers for the receipt and label raster drivers: the page canvas
// snapshots, and a loopback printer that hangs up so writes start failing.
#include "tests/support/canvas_snapshot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace quillory::test {

// A printer on 127.0.0.1 that takes `keepBytes` bytes of its first
// connection and then hangs up with a reset, so every later write fails.
class HangingUpPrinter {
public:
  explicit HangingUpPrinter(size_t keepBytes) : keepBytes_(keepBytes) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 4) != 0) {
      ADD_FAILURE() << "cannot listen on loopback";
      return;
    }
    socklen_t length = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HangingUpPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
  }
  int port() const { return port_; }
  // Waits (at most 5 s) until the printer has hung up; false if it never did.
  bool WaitHungUp() const {
    for (int i = 0; i < 500 && !hungUp_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return hungUp_;
  }
  std::string received() const { return hungUp_ ? received_ : std::string(); }

private:
  void Serve() {
    int fd = -1;
    while (!stop_ && fd < 0) {
      pollfd p{listenFd_, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (fd < 0) return;
    while (!stop_ && received_.size() < keepBytes_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buffer[256];
      const size_t room = std::min(sizeof buffer, keepBytes_ - received_.size());
      const ssize_t n = ::read(fd, buffer, room);
      if (n <= 0) break;
      received_.append(buffer, static_cast<size_t>(n));
    }
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    hungUp_ = true;
  }

  size_t keepBytes_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> hungUp_{false};
  std::string received_;
  std::thread thread_;
};

} // namespace quillory::test
