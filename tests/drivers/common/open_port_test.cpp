// The port request each driver builds from the configuration.
#include "drivers/common/open_port.h"
#include "interfaces/outlib.h"
#include "printer_config/prn_config.h"
#include "tests/support/test_support.h"

using namespace quillory;

namespace {

struct Case {
  const char* name;
  int portType;
  std::u16string portName;
  std::u16string baud;
  std::u16string address;
  std::u16string port;
  // Changes the outcome for port type 0 alone in this table; type 5 is given Marked and still gets
  // no string.
  PortZeroMode mode;
  // Can differ from portType: type 0 in the SerialPort3 mode is expected to be requested as type
  // 3.
  int expectedType;
  const char* expectedString; // null: no open string
};

TEST(OpenPort, BuildsTheOpenStringOfEveryPortType) {
  // The port number is read from the digits after an upper-case COM, so COM12 gives 12, while com3
  // falls back to 1. Type 1 ignores the configured 9600 and writes 57600; type 3 copies the speed
  // text, trailing blank included.
  const Case cases[] = {
      {"type 0 plain", 0, u"COM1", u"9600", u"", u"", PortZeroMode::Plain, 0, nullptr},
      {"type 0 marked", 0, u"COM1", u"9600", u"", u"", PortZeroMode::Marked, 0, "New Open Method"},
      {"type 0 serial port 3", 0, u"COM1", u"9600", u"", u"", PortZeroMode::SerialPort3, 3,
       "<COMMSPEED>{57600}<COMMPORT>{3}<FLOWCONTROL>{0}"},
      {"type 1 uses 57600 and the port number", 1, u"COM3", u"9600", u"", u"", PortZeroMode::Plain, 1,
       "<COMMSPEED>{57600}<COMMPORT>{3}<FLOWCONTROL>{0}"},
      {"type 1 without COM uses port 1", 1, u"com3", u"9600", u"", u"", PortZeroMode::Plain, 1,
       "<COMMSPEED>{57600}<COMMPORT>{1}<FLOWCONTROL>{0}"},
      {"type 1 two-digit port", 1, u"COM12", u"9600", u"", u"", PortZeroMode::Plain, 1,
       "<COMMSPEED>{57600}<COMMPORT>{12}<FLOWCONTROL>{0}"},
      {"type 2 joins address and port", 2, u"COM1", u"", u"192.0.2.7", u"9100", PortZeroMode::Plain, 2,
       "192.0.2.7:9100"},
      {"type 2 empty parts give the colon alone", 2, u"COM1", u"", u"", u"", PortZeroMode::Plain, 2, ":"},
      {"type 3 passes the speed text unchanged", 3, u"COM2", u"19200 ", u"", u"", PortZeroMode::Plain, 3,
       "<COMMSPEED>{19200 }<COMMPORT>{2}<FLOWCONTROL>{0}"},
      {"type 3 long speed text is not cut", 3, u"COM2", std::u16string(60, u'9'), u"", u"", PortZeroMode::Plain, 3,
       nullptr},
      {"type 4 is the test file", 4, u"COM5", u"9600", u"", u"", PortZeroMode::Plain, 4, "Testout.txt"},
      {"type 5 has no string", 5, u"COM5", u"9600", u"", u"", PortZeroMode::Marked, 5, nullptr},
  };
  for (const auto& c : cases) {
    PrnConfig config;
    config.portType = c.portType;
    config.portName = c.portName;
    config.baudRate = c.baud;
    config.remoteAddress = c.address;
    config.remotePort = c.port;
    // A fresh request for each case keeps a string from the previous one from satisfying the
    // checks.
    PortRequest request;
    ASSERT_EQ(BuildPortRequest(config, c.mode, &request), 0) << c.name;
    EXPECT_EQ(request.portType, c.expectedType) << c.name;
    // The expected text of this case is built at run time, so its table entry is null. It has to
    // be picked out first, or the last branch would demand that there be no string.
    if (c.portType == 3 && c.baud.size() == 60) {
      EXPECT_EQ(request.openString, "<COMMSPEED>{" + std::string(60, '9') + "}<COMMPORT>{2}<FLOWCONTROL>{0}");
    } else if (c.expectedString) {
      EXPECT_TRUE(request.hasOpenString) << c.name;
      EXPECT_EQ(request.openString, c.expectedString) << c.name;
    } else {
      EXPECT_FALSE(request.hasOpenString) << c.name;
    }
  }
}

TEST(OpenPort, PortTypesOutsideTheTableAreRejected) {
  // 6 and -1 are the nearest values on either side of the accepted range 0 to 5.
  for (int type : {6, 7, 100, -1}) {
    PrnConfig config;
    config.portType = type;
    PortRequest request;
    EXPECT_EQ(BuildPortRequest(config, PortZeroMode::Plain, &request), OUTLIB_ERR_BAD_PARAMETER) << type;
  }
}

// OpenPort has to overwrite the caller's handle with 0 on failure, both when reading the
// configuration fails and when the request cannot be built. The 1234 makes a missing write
// visible.
TEST(OpenPort, NoUsableConfigurationLeavesTheHandleUnset) {
  test::DeviceRoot root;
  OutLibHandle handle = 1234;
  EXPECT_NE(OpenPort(&handle, PortZeroMode::Plain), 0); // no prnt.cfg
  EXPECT_EQ(handle, 0u);
  test::WriteTestConfig({.portType = 9});
  // Set again because the first call left 0, which would make the next check pass by itself.
  handle = 1234;
  EXPECT_EQ(OpenPort(&handle, PortZeroMode::Plain), OUTLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(handle, 0u);
}

} // namespace
