// Port types 1 and 3 over a pseudo-terminal standing in for the serial line.
#include "tests/conduit/port_fixture.h"
#include "tests/support/test_support.h"

#include "platform/settings.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quillory::test {
namespace {

// Runs the serial port types against a pseudo-terminal, with the "ports" setting mapping a COM
// name to its device path. The open string carries just the port number, so the mapping is set
// before the port is initialised. One test reads the line settings back through a second
// descriptor and then sends bytes both ways; the other checks which code Open gives for a device
// that cannot be used.
std::string SerialOpenString(int speed, const std::string& port, int flow) {
  return "<COMMSPEED>{" + std::to_string(speed) + "}<COMMPORT>{" + port + "}<FLOWCONTROL>{" + std::to_string(flow) +
         "}";
}

// The line settings as another process opening the device sees them.
termios LineSettings(const std::string& path) {
  // Zeroed so that a failed open or tcgetattr leaves defined values for the caller's checks.
  termios tio{};
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::tcgetattr(fd, &tio), 0);
  ::close(fd);
  return tio;
}

// The speed appears twice: as the number written into the open string and as the termios constant
// expected back. Both must name the same rate.
struct LineCase {
  int portType;
  const char* portNumber;
  int speed;
  speed_t code;
  int flow;
};

class ConduitSerialPort : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConduitSerialPort, ConfiguresARawLineAndCarriesBothDirections) {
  const LineCase& c = GetParam();
  DeviceRoot root;
  PseudoTerminal pty;
  ASSERT_EQ(qySetPlatformSetting("ports", ("COM" + std::string(c.portNumber)).c_str(), pty.devicePath().c_str()), 0);
  std::string openString = SerialOpenString(c.speed, c.portNumber, c.flow);
  ScopedPort port(c.portType, openString.c_str());
  ASSERT_EQ(port.initResult(), OUTLIB_OK);
  ASSERT_EQ(port.Open(), OUTLIB_OK);

  termios tio = LineSettings(pty.devicePath());
  EXPECT_EQ(cfgetospeed(&tio), c.code);
  EXPECT_EQ(cfgetispeed(&tio), c.code);
  // CSIZE masks a field of several bits, so it is compared with CS8 as a whole rather than tested
  // for a set bit.
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
  EXPECT_NE(tio.c_cflag & CREAD, 0u);
  EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.flow == 1);
  // ICANON would hold input back until a line ends, and ISIG would turn bytes such as 0x03 into
  // signals.
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  // ICRNL would turn 0x0D into 0x0A on input, and IXON would swallow 0x11 and 0x13; the answer
  // sent below contains all three.
  EXPECT_EQ(tio.c_iflag & (ICRNL | IXON), 0u);

  // Every byte value passes unchanged: no CR/LF translation, no flow bytes eaten.
  std::string bytes = AllByteValues(4096);
  ASSERT_EQ(port.Write(bytes), OUTLIB_OK);
  EXPECT_TRUE(pty.Read(bytes.size()) == bytes);

  // The printer's answer comes back the same way, and is not echoed to it.
  std::string answer("\x06\r\n\x13\x11\x00ok", 8);
  pty.Write(answer);
  int result = -1;
  std::string got;
  // A receive may return only part of the answer, so the pieces are joined until all 8 bytes are
  // in, the embedded zero byte included. A time-out ends the test through the ASSERT.
  while (got.size() < answer.size()) {
    std::string part = port.Receive(64, 3000, &result);
    ASSERT_EQ(result, OUTLIB_OK);
    got += part;
  }
  EXPECT_EQ(got, answer);
  EXPECT_EQ(pty.ReadAll(100), "");

  port.Receive(8, 50, &result);
  EXPECT_EQ(result, OUTLIB_ERR_TIMEOUT);
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK);
}

// The last row uses port type 0, which opens a serial line when given the serial form. Only the
// COM12 row asks for flow control, so only there must CRTSCTS be set.
INSTANTIATE_TEST_SUITE_P(Lines, ConduitSerialPort,
                         ::testing::Values(LineCase{1, "1", 57600, B57600, 0}, LineCase{3, "3", 19200, B19200, 0},
                                           LineCase{3, "12", 115200, B115200, 1}, LineCase{3, "2", 1200, B1200, 0},
                                           LineCase{0, "3", 57600, B57600, 0}));

TEST(ConduitSerialPortErrors, MissingOrUnsuitableDevicesFailOpen) {
  DeviceRoot root;
  root.WriteFile("not-a-tty", "");
  ASSERT_EQ(qySetPlatformSetting("ports", "COM4", "/nonexistent/ttyQ9"), 0);
  ASSERT_EQ(qySetPlatformSetting("ports", "COM5", root.File("not-a-tty").c_str()), 0);
  struct {
    const char* port;
    int expected;
  } cases[] = {
      {"4", OUTLIB_ERR_OPEN},      // named device is missing
      {"5", OUTLIB_ERR_OPEN},      // a regular file is no serial line
      {"0", OUTLIB_ERR_NO_DEVICE}, // COM0 has no default device
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    std::string openString = SerialOpenString(9600, c.port, 0);
    ScopedPort port(3, openString.c_str());
    // Init succeeds for all three ports because the strings are well formed; the device matters
    // only at Open.
    ASSERT_EQ(port.initResult(), OUTLIB_OK);
    EXPECT_EQ(port.Open(), c.expected);
  }
}

} // namespace
} // namespace quillory::test
