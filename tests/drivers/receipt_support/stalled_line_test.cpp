// Retried writes on a line that stalls mid-write: the printer gets every byte
// of the stream once, and the progress hook says how long the driver has been
// waiting. Printers are a pseudo-terminal and a loopback TCP listener whose
// reader stops and resumes, reached through the real port library.
#include "drivers/common/retrying_write.h"
#include "interfaces/outlib.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "pressmark/pressmark.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace quillory;
using namespace quillory::test;

namespace {

// Every status text the progress hook carries; null (the wait is over) is
// kept as "".
class StatusLog {
public:
  StatusLog() {
    const QyProgressHook hook{nullptr, nullptr, nullptr, this, &StatusLog::Record};
    qySetProgressHook(&hook);
  }
  ~StatusLog() { qySetProgressHook(nullptr); }

  std::vector<std::string> texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  size_t count() const {
    std::lock_guard lock(mutex_);
    return texts_.size();
  }
  // Waits (at most 5 s) until `more` texts came after the first `seen`.
  bool WaitBeyond(size_t seen, size_t more) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return texts_.size() >= seen + more; });
  }

private:
  static void Record(void* user, const char* text) {
    auto* log = static_cast<StatusLog*>(user);
    {
      std::lock_guard lock(log->mutex_);
      log->texts_.push_back(text ? text : "");
    }
    log->changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> texts_;
};

std::string Waiting(int attempt, int attempts) {
  return "waiting for the printer (attempt " + std::to_string(attempt) + " of " + std::to_string(attempts) + ")";
}

// The texts of every wait: attempt 2, 3, ... of `attempts`, each wait closed
// by a clear. `waits` counts them.
void ExpectWaitsCountUp(const std::vector<std::string>& texts, int attempts, int* waits) {
  *waits = 0;
  int next = 2;
  for (const std::string& text : texts) {
    if (text.empty()) {
      EXPECT_GT(next, 2) << "a wait cleared that never began";
      ++*waits;
      next = 2;
      continue;
    }
    EXPECT_EQ(text, Waiting(next, attempts));
    ++next;
  }
  EXPECT_EQ(next, 2) << "the last wait was never cleared";
}

// What the simulated printer reads from.
using ReadSome = std::function<std::string(size_t count)>;

// Reads `total` bytes in pieces of at most 4 KiB. After every other piece,
// while more than `slack` bytes are still to come (more than the line and
// the sender's buffers hold), it stops reading until the driver has reported
// two more failed attempts, `stalls` times in all. Then it takes whatever
// else arrives.
std::string ReadWithStalls(const ReadSome& read, size_t total, size_t slack, StatusLog* log, int stalls, int* stalled) {
  std::string got;
  *stalled = 0;
  for (int piece = 0; got.size() < total; ++piece) {
    const std::string chunk = read(std::min<size_t>(4096, total - got.size()));
    if (chunk.empty()) break;
    got += chunk;
    if (piece % 2 == 1 && *stalled < stalls && total - got.size() > slack) {
      if (!log->WaitBeyond(log->count(), 2)) break;
      ++*stalled;
    }
  }
  return got + read(1 << 20); // a byte sent twice would show here
}

// A printer on 127.0.0.1 whose reader the test drives: it accepts one
// connection, reads only when asked, and hangs up when the sender does.
// What it has not read stays in the socket buffers: about 1.5 MB here.
class TcpLine {
public:
  TcpLine() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small window keeps the sender's buffers from growing to megabytes.
    const int window = 4096;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 1) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
      ADD_FAILURE() << "cannot listen on loopback";
      return;
    }
    port_ = ntohs(addr.sin_port);
  }
  ~TcpLine() {
    if (fd_ >= 0) ::close(fd_);
    if (listenFd_ >= 0) ::close(listenFd_);
  }
  int port() const { return port_; }

  // Up to `count` bytes; stops early when nothing comes for 3 s, or for
  // 200 ms once the count is a megabyte or more (draining what is left).
  std::string Read(size_t count) {
    if (fd_ == kHungUp) return {};
    if (fd_ < 0) {
      pollfd p{listenFd_, POLLIN, 0};
      if (::poll(&p, 1, 3000) <= 0) return {};
      fd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd_ < 0) return {};
    }
    const int quietMs = count >= (1 << 20) ? 200 : 3000;
    std::string out;
    while (out.size() < count) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, quietMs) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - out.size()));
      if (n <= 0) {
        ::close(fd_); // the sender's close waits for this
        fd_ = kHungUp;
        break;
      }
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }

private:
  static constexpr int kHungUp = -2;
  int listenFd_ = -1;
  int fd_ = -1;
  int port_ = 0;
};

// A page of 8-dot stripes: lines the O'Neil run-length code cannot shorten.
void DrawStripes(PrnJob job) {
  for (int x = 8; x < 832; x += 16) ASSERT_EQ(PrnDrawRectangle(job, x, 0, x + 8, 1624), PRN_OK);
}

enum class Line { Serial, Tcp };

struct DriverCase {
  const char* name;
  std::u16string library;
  std::u16string paper;
  Line line;
  int pages;    // enough that the stream outgrows what the line buffers
  size_t slack; // stalls stop while fewer bytes than this are to come
  int stalls;
};

void PrintTo(const DriverCase& c, std::ostream* out) { *out << c.name; }

class StalledLine : public ::testing::TestWithParam<DriverCase> {
protected:
  const DriverCase& param() const { return GetParam(); }

  // Pages of stripes; the result of the last page.
  int PrintPages(PrnJob job) {
    int result = PRN_OK;
    for (int page = 0; page < param().pages && result == PRN_OK; ++page) {
      DrawStripes(job);
      result = PrnNewPage(job);
    }
    return result;
  }

  // The driver's stream for the pages, written to a file.
  std::string FileStream() {
    WriteTestConfig({.driver = param().library, .portType = 4, .paper = param().paper});
    PrnJob job = nullptr;
    EXPECT_EQ(PrnOpenByConfig(&job), PRN_OK);
    EXPECT_EQ(PrintPages(job), PRN_OK);
    EXPECT_EQ(PrnClose(job), PRN_OK);
    return root_.ReadFile("Testout.txt");
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  SleepRecorder sleeps_;
};

TEST_P(StalledLine, EveryByteArrivesOnceAndTheWaitsCountUp) {
  const std::string expected = FileStream();
  ASSERT_GT(expected.size(), param().slack + 64 * 1024);

  PseudoTerminal pty;
  TcpLine tcp;
  ReadSome read;
  if (param().line == Line::Serial) {
    ASSERT_EQ(qySetPlatformSetting("ports", "COM2", pty.devicePath().c_str()), 0);
    ASSERT_EQ(qySetPlatformSetting("ports", "write_timeout_ms", "20"), 0);
    WriteTestConfig({.driver = param().library, .portType = 1, .paper = param().paper, .portName = u"COM2"});
    read = [&](size_t count) { return count >= (1 << 20) ? pty.ReadAll(200) : pty.Read(count); };
  } else {
    ASSERT_EQ(qySetPlatformSetting("tcp", "write_timeout_ms", "20"), 0);
    WriteTestConfig({.driver = param().library, .portType = 2, .paper = param().paper, .address = u"127.0.0.1",
                     .port = U16(std::to_string(tcp.port()))});
    read = [&](size_t count) { return tcp.Read(count); };
  }
  StatusLog log;
  int stalled = 0;
  std::string received;
  std::thread printer(
      [&] { received = ReadWithStalls(read, expected.size(), param().slack, &log, param().stalls, &stalled); });
  PrnJob job = nullptr;
  const int opened = PrnOpenByConfig(&job);
  const int printed = opened == PRN_OK ? PrintPages(job) : -1;
  const int closed = job ? PrnClose(job) : PRN_OK;
  printer.join();

  EXPECT_EQ(opened, PRN_OK);
  EXPECT_EQ(printed, PRN_OK);
  EXPECT_EQ(closed, PRN_OK);
  EXPECT_EQ(stalled, param().stalls);
  ASSERT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected) << "the bytes differ from the driver's stream";
  int waits = 0;
  ExpectWaitsCountUp(log.texts(), 100, &waits);
  EXPECT_GE(waits, 1);
  EXPECT_TRUE(boxes_.boxes().empty());
}

// A pseudo-terminal holds about 18 KiB: one page, stopped 8 times. A loopback
// socket buffers well over a megabyte on the sender's side, so the TCP cases
// print several pages. Over TCP the drivers' small writes are refused whole
// when the socket is full; over the pseudo-terminal a write is often cut.
INSTANTIATE_TEST_SUITE_P(
    Drivers, StalledLine,
    ::testing::Values(DriverCase{"Oneil4TSerial", u"drv-oneil-4t.dll", u"Cont. feed", Line::Serial, 1, 40 << 10, 8},
                      DriverCase{"StarSerial", u"drv-star-tsp.dll", u"80mm x Cont. Feed", Line::Serial, 1, 40 << 10, 8},
                      DriverCase{"Oneil4TTcp", u"drv-oneil-4t.dll", u"Cont. feed", Line::Tcp, 12, 2 << 20, 3},
                      DriverCase{"StarTcp", u"drv-star-tsp.dll", u"112mm x Cont. Feed", Line::Tcp, 22, 2 << 20, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A line that never takes another byte: each write gives up after its
// attempts, telling each one, and the page fails.
TEST(DeadSerialLine, EveryAttemptIsToldThenThePageFails) {
  struct Case {
    const char* name;
    std::u16string library;
    std::u16string paper;
    int attempts;
  } cases[] = {
      {"2T", u"drv-oneil-2t.dll", u"Cont. feed", 3},
      {"4T", u"drv-oneil-4t.dll", u"Cont. feed", 100},
      {"Star", u"drv-star-tsp.dll", u"80mm x Cont. Feed", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRoot root;
    MessageBoxRecorder boxes;
    SleepRecorder sleeps;
    PseudoTerminal pty;
    ASSERT_EQ(qySetPlatformSetting("ports", "COM2", pty.devicePath().c_str()), 0);
    ASSERT_EQ(qySetPlatformSetting("ports", "write_timeout_ms", "1"), 0);
    WriteTestConfig({.driver = c.library, .portType = 1, .paper = c.paper, .portName = u"COM2"});
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
    DrawStripes(job);
    StatusLog log;
    EXPECT_EQ(PrnNewPage(job), PRN_ERR_PORT);  // the port's write failure, translated
    const std::vector<std::string> texts = log.texts();
    int waits = 0;
    ExpectWaitsCountUp(texts, c.attempts, &waits);
    // The write that gave up told every attempt. (O'Neil gives up the page
    // there; Star gives up the lines, and its page end, written once and not
    // retried, fails too.) Earlier writes may have waited a moment as well.
    std::vector<std::string> last;
    for (int attempt = 2; attempt <= c.attempts; ++attempt) last.push_back(Waiting(attempt, c.attempts));
    last.push_back("");
    ASSERT_GE(texts.size(), last.size());
    EXPECT_EQ(std::vector<std::string>(texts.end() - static_cast<long>(last.size()), texts.end()), last);
    pty.ReadAll(50);
    EXPECT_EQ(PrnClose(job), PRN_OK);
  }
}

// Through the real TCP port: a buffer far larger than the socket holds, so
// each stall cuts a write in the middle, goes out whole and once.
TEST(StalledTcpLine, ARetriedWriteSendsOnlyWhatTheSocketDidNotTake) {
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("tcp", "write_timeout_ms", "20"), 0);
  std::string bytes(8 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);

  TcpLine line;
  StatusLog log;
  int stalled = 0;
  std::string received;
  std::thread printer(
      [&] { received = ReadWithStalls([&](size_t n) { return line.Read(n); }, bytes.size(), 6 << 20, &log, 3, &stalled); });
  OutLibHandle port = 0;
  const std::string address = "127.0.0.1:" + std::to_string(line.port());
  int result = OutLibInit(&port, OUTLIB_PORT_TCP, address.c_str());
  if (result == OUTLIB_OK) result = OutLibOpen(port);
  if (result == OUTLIB_OK) result = RetryingWrite(port, bytes, 100);
  OutLibClose(port);
  OutLibTerm(port);
  printer.join();

  EXPECT_EQ(result, OUTLIB_OK);
  EXPECT_EQ(stalled, 3);
  ASSERT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes) << "the bytes differ from what was written";
  int waits = 0;
  ExpectWaitsCountUp(log.texts(), 100, &waits);
  EXPECT_EQ(waits, 1); // one write: its attempts go on counting across the stalls
}

} // namespace
