// A job counts as printed only when the printer took every byte: printers on
// loopback and on a pseudo-terminal that drop their end part-way through, a
// printer that stalls, and printers that take everything slowly or keep the
// connection open afterwards.
#include "tests/conduit/port_fixture.h"
#include "tests/support/test_support.h"

#include "platform/error_detail.h"
#include "platform/settings.h"
#include "platform/system.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace quillory::test {
namespace {

std::string Job(size_t size) {
  std::string bytes(size, '\0');
  std::mt19937 random(static_cast<unsigned>(size));
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

std::string LastReason() {
  char text[1024] = "";
  qyGetErrorDetail(text, sizeof text);
  return text;
}

// Writes the job in 4 KB pieces as a driver does, then closes. The first
// failure and its reason, or OUTLIB_OK.
struct Delivery {
  int result = OUTLIB_OK;
  std::string reason;
};
Delivery Deliver(ScopedPort& port, const std::string& job) {
  Delivery delivery;
  qySetErrorDetail(nullptr);
  for (size_t at = 0; at < job.size() && delivery.result == OUTLIB_OK; at += 4096)
    delivery.result = port.Write(std::string_view(job).substr(at, 4096));
  const int closed = port.CloseAndTerm();
  if (delivery.result == OUTLIB_OK) delivery.result = closed;
  if (delivery.result != OUTLIB_OK) delivery.reason = LastReason();
  return delivery;
}

constexpr size_t kJobBytes = 127812;
constexpr int kRuns = 20;

struct PrinterCase {
  const char* name;
  PrinterEnding behaviour;
  size_t count; // bytes read before the end (CloseAfter, ResetAfter)
};

class ConduitDelivery : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(ConduitDelivery, EveryLossyRunFailsAndEveryWholeRunDeliversTheStream) {
  const PrinterCase& c = GetParam();
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("tcp", "write_timeout_ms", "2000"), 0);
  DeviceClock clock(10);
  const std::string job = Job(kJobBytes);
  const bool lossy = c.behaviour == PrinterEnding::CloseAfter || c.behaviour == PrinterEnding::ResetAfter;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    LoopbackPrinter printer(c.behaviour, c.count);
    ScopedPort port(OUTLIB_PORT_TCP, printer.openString().c_str());
    ASSERT_EQ(port.Open(), OUTLIB_OK);
    const Delivery delivery = Deliver(port, job);
    const std::string received = printer.Received();
    if (lossy) {
      EXPECT_EQ(delivery.result, OUTLIB_ERR_WRITE);
      EXPECT_NE(delivery.reason.find("the printer closed the connection before taking the whole job"),
                std::string::npos)
          << delivery.reason;
      EXPECT_NE(delivery.reason.find(printer.openString()), std::string::npos) << delivery.reason;
      EXPECT_EQ(received.size(), c.count);
    } else {
      EXPECT_EQ(delivery.result, OUTLIB_OK) << delivery.reason;
      EXPECT_TRUE(received == job) << received.size() << " of " << job.size() << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Printers, ConduitDelivery,
    ::testing::Values(PrinterCase{"CloseAfter1000", PrinterEnding::CloseAfter, 1000},
                      PrinterCase{"CloseAfter64000", PrinterEnding::CloseAfter, 64000},
                      PrinterCase{"CloseAfter100000", PrinterEnding::CloseAfter, 100000},
                      PrinterCase{"CloseAfter127000", PrinterEnding::CloseAfter, 127000},
                      PrinterCase{"CloseOneByteShort", PrinterEnding::CloseAfter, kJobBytes - 1},
                      PrinterCase{"ResetAfter1000", PrinterEnding::ResetAfter, 1000},
                      PrinterCase{"ResetAfter127000", PrinterEnding::ResetAfter, 127000},
                      PrinterCase{"SlowReader", PrinterEnding::SlowReader, 0},
                      PrinterCase{"TakesAllAndStaysConnected", PrinterEnding::TakeAllStay, 0}),
    [](const ::testing::TestParamInfo<PrinterCase>& info) { return std::string(info.param.name); });

// A printer that takes nothing fails the job within one write time-out, the
// write and the close together, and the reason says how long it waited.
TEST(ConduitDelivery, AStallFailsWithinOneWriteTimeout) {
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("tcp", "write_timeout_ms", "2000"), 0);
  // A job our socket's buffer holds whole stalls in the close, a larger one
  // in a write.
  for (size_t size : {size_t{200000}, size_t{8} << 20}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    for (int run = 0; run < kRuns; ++run) {
      LoopbackPrinter printer(PrinterEnding::Stall, 0);
      DeviceClock clock(0);
      ScopedPort port(OUTLIB_PORT_TCP, printer.openString().c_str());
      ASSERT_EQ(port.Open(), OUTLIB_OK);
      const Delivery delivery = Deliver(port, Job(size));
      EXPECT_EQ(delivery.result, OUTLIB_ERR_WRITE);
      EXPECT_NE(delivery.reason.find("took nothing for 2000 ms"), std::string::npos) << delivery.reason;
      EXPECT_GE(clock.elapsedMs(), 2000u);
      EXPECT_LT(clock.elapsedMs(), 3000u);
    }
  }
}

// A pseudo-terminal's far end: reads `count` bytes and goes away, reads
// everything and stays, or reads nothing and stays.
enum class FarEnd { Vanishes, TakesAll, Stalls };

class VanishingTerminal {
public:
  explicit VanishingTerminal(FarEnd mode, size_t count = 0) : mode_(mode), count_(count) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
    path_ = ::ptsname(master_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~VanishingTerminal() { Received(); }
  const std::string& path() const { return path_; }
  std::string Received() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    return received_;
  }

private:
  void Serve() {
    char buffer[4096];
    const bool stays = mode_ != FarEnd::Vanishes;
    while (!done_ && (stays || received_.size() < count_)) {
      if (mode_ == FarEnd::Stalls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
      const size_t want = stays ? sizeof buffer : std::min(sizeof buffer, count_ - received_.size());
      const ssize_t n = ::read(master_, buffer, want);
      if (n > 0) received_.append(buffer, static_cast<size_t>(n));
    }
    if (!stays) {
      ::close(master_);
      master_ = -1;
    }
  }
  FarEnd mode_;
  size_t count_;
  int master_ = -1;
  std::string path_;
  std::atomic<bool> done_{false};
  std::string received_;
  std::thread thread_;
};

TEST(ConduitSerialDelivery, ALineWhoseFarEndVanishesFailsTheJob) {
  DeviceRoot root;
  DeviceClock clock(1);
  const std::string job = Job(60000);
  for (size_t count : {size_t{100}, size_t{1000}, size_t{3000}, size_t{8000}, size_t{40000}, size_t{59999}}) {
    for (int run = 0; run < 5; ++run) {
      SCOPED_TRACE("vanishes after " + std::to_string(count) + ", run " + std::to_string(run + 1));
      VanishingTerminal line(FarEnd::Vanishes, count);
      ASSERT_EQ(qySetPlatformSetting("ports", "COM1", line.path().c_str()), 0);
      ScopedPort port(OUTLIB_PORT_SERIAL_SPEED, "<COMMSPEED>{115200}<COMMPORT>{1}<FLOWCONTROL>{0}");
      ASSERT_EQ(port.Open(), OUTLIB_OK);
      const Delivery delivery = Deliver(port, job);
      EXPECT_EQ(delivery.result, OUTLIB_ERR_WRITE);
      EXPECT_NE(delivery.reason.find("the line hung up before the printer took the whole job"), std::string::npos)
          << delivery.reason;
      EXPECT_EQ(line.Received().size(), count);
    }
  }
  // A far end that takes everything and stays: delivered, byte for byte.
  VanishingTerminal line(FarEnd::TakesAll);
  ASSERT_EQ(qySetPlatformSetting("ports", "COM1", line.path().c_str()), 0);
  ScopedPort port(OUTLIB_PORT_SERIAL_SPEED, "<COMMSPEED>{115200}<COMMPORT>{1}<FLOWCONTROL>{0}");
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  const Delivery delivery = Deliver(port, job);
  EXPECT_EQ(delivery.result, OUTLIB_OK) << delivery.reason;
  EXPECT_TRUE(line.Received() == job);
}

TEST(ConduitSerialDelivery, AStalledLineFailsWithinOneWriteTimeout) {
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("ports", "write_timeout_ms", "2000"), 0);
  VanishingTerminal line(FarEnd::Stalls);
  ASSERT_EQ(qySetPlatformSetting("ports", "COM1", line.path().c_str()), 0);
  // The terminal's kernel passes bytes on in its own time: a clock that
  // runs in step with it counts only the stall.
  DeviceClock clock(4);
  ScopedPort port(OUTLIB_PORT_SERIAL_SPEED, "<COMMSPEED>{115200}<COMMPORT>{1}<FLOWCONTROL>{0}");
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  const Delivery delivery = Deliver(port, Job(200000));
  EXPECT_EQ(delivery.result, OUTLIB_ERR_WRITE);
  EXPECT_NE(delivery.reason.find("took nothing for 2000 ms"), std::string::npos) << delivery.reason;
  EXPECT_GE(clock.elapsedMs(), 2000u);
  EXPECT_LT(clock.elapsedMs(), 3000u);
}

} // namespace
} // namespace quillory::test
