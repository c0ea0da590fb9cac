#pragma once
// Test helpers for the receipt and label raster drivers: a copy of the page
// canvas as the printer should print it, and a loopback printer that hangs
// up so writes start failing.
#include "platform/graphics/graphics.h"
#include "pressmark/pressmark.h"
#include "tools/decoders/page_image.h"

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

// A copy of the one-bit bitmap selected into a drawing context.
inline decode::PageImage SnapshotContext(QyDC dc) {
  decode::PageImage image;
  QyBitmapInfo info{};
  if (!dc || qyGetBitmapInfo(qyGetSelectedBitmap(dc), &info) != 0 || info.bitsPerPixel != 1) {
    ADD_FAILURE() << "no one-bit canvas behind the job";
    return image;
  }
  decode::PageImage::Make(info.width, info.height, &image);
  for (int y = 0; y < info.height; ++y) {
    const uint8_t* row = qyBitmapRow(qyGetSelectedBitmap(dc), y);
    std::copy(row, row + image.rowBytes, image.Row(y));
  }
  return image;
}

// The job's page canvas as drawn (before PrnNewPage turns it for output).
inline decode::PageImage SnapshotCanvas(PrnJob job) {
  return SnapshotContext(static_cast<QyDC>(PrnGetDeviceContext(job)));
}

// What a landscape picture looks like on the paper: turned a quarter turn
// clockwise, so paper line i is picture column i, read from the picture's
// bottom row (left on the paper) to its top row (right). Only the first
// `lineDots` dots of each paper line are kept (0: all).
inline decode::PageImage TurnOntoPaper(const decode::PageImage& picture, int lineDots = 0) {
  decode::PageImage paper;
  const int width = lineDots > 0 && lineDots < picture.height ? lineDots : picture.height;
  decode::PageImage::Make(width, picture.width, &paper);
  for (int j = 0; j < picture.height; ++j)
    for (int i = 0; i < picture.width; ++i)
      if (picture.Dot(i, j)) paper.SetDot(picture.height - 1 - j, i);
  return paper;
}

// True when no dot of the job's canvas is black.
inline bool CanvasIsWhite(PrnJob job) { return SnapshotCanvas(job).IsBlank(); }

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
