// Port type 0: the default device named in the platform settings.
#include "tests/conduit/port_fixture.h"
#include "tests/support/test_support.h"

#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

namespace quillory::test {
namespace {

// Initialising succeeds without a device, with or without an open string; Open reports the lack,
// and a later write finds the port not open.
TEST(ConduitDevicePort, NoConfiguredDeviceFailsAtOpenNotInit) {
  DeviceRoot root;
  for (const char* openString : {static_cast<const char*>(nullptr), "New Open Method"}) {
    ScopedPort port(OUTLIB_PORT_DEFAULT, openString);
    EXPECT_EQ(port.initResult(), OUTLIB_OK);
    EXPECT_EQ(port.Open(), OUTLIB_ERR_NO_DEVICE);
    EXPECT_EQ(port.Write("x"), OUTLIB_ERR_NOT_OPEN);
  }
}

TEST(ConduitDevicePort, TerminalDeviceIsARawLineAtTheDefaultSpeed) {
  DeviceRoot root;
  PseudoTerminal pty;
  ASSERT_EQ(qySetPlatformSetting("ports", "default", pty.devicePath().c_str()), 0);
  ASSERT_EQ(qySetPlatformSetting("ports", "default_speed", "38400"), 0);
  ScopedPort port(OUTLIB_PORT_DEFAULT, "New Open Method");
  ASSERT_EQ(port.Open(), OUTLIB_OK);

  // A second descriptor on the same device shows the line settings that the open port applied;
  // O_NOCTTY keeps the terminal from becoming the test's controlling one.
  int fd = ::open(pty.devicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios tio{};
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  ::close(fd);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B38400));
  // With output processing on, the terminal could turn a line feed into CR LF and change a binary
  // job.
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);

  std::string bytes = AllByteValues(1000);
  ASSERT_EQ(port.Write(bytes), OUTLIB_OK);
  EXPECT_TRUE(pty.Read(bytes.size()) == bytes);
  pty.Write("ready");
  int result = -1;
  EXPECT_EQ(port.Receive(5, 3000, &result), "ready");
  EXPECT_EQ(result, OUTLIB_OK);
}

TEST(ConduitDevicePort, RegularFileDeviceIsEmptiedAndWritten) {
  DeviceRoot root;
  // The old content is 23 bytes and the job 6: without emptying, 17 old bytes would follow the job
  // and the comparison at the end would fail.
  root.WriteFile("lp0", "stale bytes from before");
  ASSERT_EQ(qySetPlatformSetting("ports", "default", root.File("lp0").c_str()), 0);
  ScopedPort port(OUTLIB_PORT_DEFAULT, nullptr);
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  EXPECT_EQ(port.Write("\x1B@job\n"), OUTLIB_OK);
  int result = -1;
  // Ten minutes are allowed, so a port that really waited for an answer would stand out.
  port.Receive(4, 600000, &result);
  EXPECT_EQ(result, OUTLIB_ERR_TIMEOUT); // a file never answers, and says so at once
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK);
  EXPECT_EQ(root.ReadFile("lp0"), "\x1B@job\n");
}

TEST(ConduitDevicePort, NamedPipeNeedsAReaderAndNeverEchoesTheJob) {
  DeviceRoot root;
  const std::string pipePath = root.File("printer-pipe").string();
  ASSERT_EQ(::mkfifo(pipePath.c_str(), 0600), 0);
  ASSERT_EQ(qySetPlatformSetting("ports", "default", pipePath.c_str()), 0);
  {
    // Nobody reads the pipe: the job would be lost, so the open fails.
    ScopedPort port(OUTLIB_PORT_DEFAULT, nullptr);
    EXPECT_EQ(port.Open(), OUTLIB_ERR_OPEN);
  }
  // O_NONBLOCK lets this open return although no writer has the pipe yet. The descriptor stays
  // open while the port is used, since it is the pipe's only reader here.
  int reader = ::open(pipePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ScopedPort port(OUTLIB_PORT_DEFAULT, nullptr);
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  ASSERT_EQ(port.Write("\x1B@job"), OUTLIB_OK);
  // The bytes are the reading program's, not an answer from the printer.
  int result = -1;
  // Sixteen bytes are asked for while the job's five lie in the pipe: a port that read its own
  // pipe would return them here and take them from the reader.
  EXPECT_EQ(port.Receive(16, 100, &result), "");
  EXPECT_EQ(result, OUTLIB_ERR_TIMEOUT);
  char buffer[16] = {};
  // All five bytes are still there: ESC, @, j, o, b.
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "\x1B@job");
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK);
  ::close(reader);
}

TEST(ConduitDevicePort, BadDeviceSettingsFailOpen) {
  DeviceRoot root;
  PseudoTerminal pty;
  // The loop sets the speed on each pass, 9600 where a case names none, so a case does not depend
  // on the one before. The last case names a real terminal, so its speed is what must fail, with a
  // different error from the absent device and the folder.
  struct {
    std::string device;
    std::optional<std::string> speed;
    int expected;
  } cases[] = {
      {root.File("unplugged-lp0").string(), std::nullopt, OUTLIB_ERR_OPEN},
      {root.path().string(), std::nullopt, OUTLIB_ERR_OPEN}, // a folder
      {pty.devicePath(), "12345", OUTLIB_ERR_BAD_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    ASSERT_EQ(qySetPlatformSetting("ports", "default", c.device.c_str()), 0);
    ASSERT_EQ(qySetPlatformSetting("ports", "default_speed", c.speed.value_or("9600").c_str()), 0);
    ScopedPort port(OUTLIB_PORT_DEFAULT, nullptr);
    EXPECT_EQ(port.Open(), c.expected);
  }
  // An absent printer must not be replaced by a file of that name.
  EXPECT_FALSE(std::filesystem::exists(root.File("unplugged-lp0")));
}

} // namespace
} // namespace quillory::test
