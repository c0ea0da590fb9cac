// Port type 2 against loopback listeners.
#include "tests/conduit/port_fixture.h"
#include "tests/support/test_support.h"

#include "platform/settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quillory::test {
namespace {

std::string Loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

// A loopback socket bound to a free port. With listen(), connections complete
// in the kernel's backlog and can be accepted (and dropped) when the test
// chooses; without it, connecting is refused.
class LoopbackSocket {
public:
  // receiveBuffer > 0 gives accepted connections that receive buffer (a
  // printer that takes little before it must read).
  explicit LoopbackSocket(bool listening, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (listening) {
      EXPECT_EQ(::listen(fd_, 4), 0);
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~LoopbackSocket() {
    if (kept_ >= 0) ::close(kept_);
    ::close(fd_);
  }
  int port() const { return port_; }
  // Accepts the pending connection and keeps it open, unread.
  int AcceptAndKeep() {
    kept_ = ::accept(fd_, nullptr, nullptr);
    return kept_;
  }
  // Accepts the pending connection and closes it at once.
  void AcceptAndDrop() {
    int peer = ::accept(fd_, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ::close(peer);
  }

private:
  int fd_ = -1;
  int kept_ = -1;
  int port_ = 0;
};

// A port opened to a printer that accepts the connection and takes at most
// 4 KB before it must read.
struct SmallBufferPrinter {
  SmallBufferPrinter() : port(OUTLIB_PORT_TCP, Loopback(listener.port()).c_str()) {}
  // Opens the port; the printer's end of the connection, or -1.
  int Connect() { return port.Open() == OUTLIB_OK ? listener.AcceptAndKeep() : -1; }

  LoopbackSocket listener{true, 4096};
  ScopedPort port;
};

TEST(ConduitTcpPort, BytesArriveExactlyAndInOrder) {
  DeviceRoot root;
  TcpCapture capture;
  std::string address = Loopback(capture.port());
  ScopedPort port(OUTLIB_PORT_TCP, address.c_str());
  ASSERT_EQ(port.initResult(), OUTLIB_OK);
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  // A write far larger than the socket buffers must still hand over every byte.
  std::string big = AllByteValues(8 * 1024 * 1024 + 3);
  EXPECT_EQ(port.Write("\x1B" "E\r\n"), OUTLIB_OK);
  EXPECT_EQ(port.Write(big), OUTLIB_OK);
  EXPECT_EQ(port.Write(std::string("\f\0", 2)), OUTLIB_OK);
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK);
  std::string received = capture.WaitForBytes(1, 20000);
  EXPECT_EQ(received.size(), big.size() + 6);
  EXPECT_TRUE(received == "\x1B" "E\r\n" + big + std::string("\f\0", 2)) << "stream differs";
  EXPECT_EQ(capture.connectionCount(), 1);
}

TEST(ConduitTcpPort, HostNamesResolve) {
  DeviceRoot root;
  TcpCapture capture;
  std::string address = "localhost:" + std::to_string(capture.port());
  ScopedPort port(OUTLIB_PORT_TCP, address.c_str());
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  EXPECT_EQ(port.Write("hello"), OUTLIB_OK);
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK);
  EXPECT_EQ(capture.WaitForBytes(), "hello");
}

TEST(ConduitTcpPort, ReceivesWhatThePrinterAnswers) {
  DeviceRoot root;
  TcpCapture capture([](const std::string& chunk) { return "ACK:" + chunk; });
  std::string address = Loopback(capture.port());
  ScopedPort port(OUTLIB_PORT_TCP, address.c_str());
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  ASSERT_EQ(port.Write("status?"), OUTLIB_OK);

  // Fewer bytes wanted than arrive: the rest waits for the next call.
  int result = -1;
  std::string first = port.Receive(4, 3000, &result);
  EXPECT_EQ(result, OUTLIB_OK);
  EXPECT_EQ(first, "ACK:");
  std::string rest = port.Receive(64, 3000, &result);
  EXPECT_EQ(result, OUTLIB_OK);
  EXPECT_EQ(rest, "status?");

  // Nothing more comes: both a zero and a short time-out say so.
  for (int timeoutMs : {0, 100, -1}) {
    SCOPED_TRACE(timeoutMs);
    std::string none = port.Receive(8, timeoutMs, &result);
    EXPECT_EQ(result, OUTLIB_ERR_TIMEOUT);
    EXPECT_EQ(none, "");
  }
}

TEST(ConduitTcpPort, ReceiveAfterThePeerClosedIsAReadError) {
  DeviceRoot root;
  LoopbackSocket listener(true);
  std::string address = Loopback(listener.port());
  ScopedPort port(OUTLIB_PORT_TCP, address.c_str());
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  listener.AcceptAndDrop();
  int result = -1;
  port.Receive(16, 5000, &result);
  EXPECT_EQ(result, OUTLIB_ERR_READ);
}

TEST(ConduitTcpPort, WritesAfterThePeerClosedFailWithoutSigpipe) {
  DeviceRoot root;
  LoopbackSocket listener(true);
  std::string address = Loopback(listener.port());
  ScopedPort port(OUTLIB_PORT_TCP, address.c_str());
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  listener.AcceptAndDrop();
  // The first write may still be buffered before the reset comes back; a
  // later one must fail, and the process must survive it (no SIGPIPE).
  std::string chunk(64 * 1024, 'x');
  int result = OUTLIB_OK;
  for (int attempt = 0; attempt < 100 && result == OUTLIB_OK; ++attempt) {
    result = port.Write(chunk);
    if (result == OUTLIB_OK) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(result, OUTLIB_ERR_WRITE);
}

TEST(ConduitTcpPort, RefusedConnectionFailsOpen) {
  DeviceRoot root;
  LoopbackSocket notListening(false);
  std::string address = Loopback(notListening.port());
  ScopedPort port(OUTLIB_PORT_TCP, address.c_str());
  ASSERT_EQ(port.initResult(), OUTLIB_OK);
  EXPECT_EQ(port.Open(), OUTLIB_ERR_OPEN);
  EXPECT_EQ(port.Write("x"), OUTLIB_ERR_NOT_OPEN);

  ScopedPort unknownHost(OUTLIB_PORT_TCP, "no-such-host.invalid:9100");
  EXPECT_EQ(unknownHost.Open(), OUTLIB_ERR_OPEN);
}

TEST(ConduitTcpPort, StalledPrinterTimesTheWriteOut) {
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("tcp", "write_timeout_ms", "200"), 0);
  // The listener never accepts or reads, so the socket buffers fill up.
  LoopbackSocket listener(true);
  std::string address = Loopback(listener.port());
  ScopedPort port(OUTLIB_PORT_TCP, address.c_str());
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  EXPECT_EQ(port.Write(std::string(64 * 1024 * 1024, 'x')), OUTLIB_ERR_WRITE);
}

TEST(ConduitTcpPort, ClosingFailsWhenThePrinterNeverTookTheBytes) {
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("tcp", "write_timeout_ms", "300"), 0);
  // The printer accepts and never reads, and its small receive buffer is soon
  // full: the job fits into the sending side's queue, so every write
  // succeeds, but the bytes never leave this machine.
  SmallBufferPrinter printer;
  ASSERT_GE(printer.Connect(), 0);
  EXPECT_EQ(printer.port.Write(std::string(64 * 1024, 'x')), OUTLIB_OK);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(printer.port.CloseAndTerm(), OUTLIB_ERR_WRITE);
  // Given up once 2 s (the shortest wait on close) passed without progress,
  // not left hanging.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ConduitTcpPort, ClosingWaitsForAPrinterThatKeepsTakingTheJob) {
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("tcp", "write_timeout_ms", "50"), 0);
  // The printer takes 4 KB every 250 ms: draining the job takes longer than
  // close gives a printer that takes nothing (2 s, as the write time-out is
  // shorter), but no single pause is that long.
  SmallBufferPrinter printer;
  const int peer = printer.Connect();
  ASSERT_GE(peer, 0);
  const std::string job = AllByteValues(36 * 1024);
  ASSERT_EQ(printer.port.Write(job), OUTLIB_OK);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ::shutdown(peer, SHUT_WR);  // hangs up when the sender has
  });
  EXPECT_EQ(printer.port.CloseAndTerm(), OUTLIB_OK);
  reader.join();
  EXPECT_TRUE(received == job) << received.size() << " of " << job.size() << " bytes arrived";
}

} // namespace
} // namespace quillory::test
