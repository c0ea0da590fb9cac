// The one writer of "prnt.cfg" that every set-up front end uses: it refuses
// a configuration that cannot print and says what is missing, writes nothing
// then, and keeps what a new set of choices leaves out.
#include "printer_config/prn_config.h"
#include "printer_setup/setup_writer.h"
#include "tests/support/test_support.h"

#include <filesystem>

using namespace quillory;
using namespace quillory::setup;
using namespace quillory::test;

namespace {

// Drives WritePrinterSetup against a device root and judges it by the outcome it returns and by
// the prnt.cfg it leaves there. One table holds choices that must be turned down, another holds
// time-out settings that must be accepted with or without a warning. Between them, one test makes
// three calls in a row, where what the second call leaves out must come from the file the first
// one wrote. platform.ini is the other input: the tests rewrite it between calls, and the outcome
// has to follow its current text.
class SetupWriter : public ::testing::Test {
protected:
  DeviceRoot root_;
};

TEST_F(SetupWriter, RefusesWhatCannotPrintAndWritesNothing) {
  const struct {
    const char* name;
    // Empty means the case runs with no platform.ini at all.
    std::string platformIni;
    PrinterChoices choices;
    SetupFault fault;
    // A fragment that must occur in the outcome's reason. It is long enough to tell near cases
    // apart: "the port is missing" does not occur in "the address and port are missing".
    std::string reason;
  } cases[] = {
      {"TCP without address or port", "", {.driver = "drv-pcl", .portType = 2}, SetupFault::kRefused,
       "needs the printer's address and port; the address and port are missing"},
      {"TCP without port", "", {.driver = "drv-pcl", .portType = 2, .address = "192.0.2.1"}, SetupFault::kRefused,
       "the port is missing"},
      {"TCP without address", "", {.driver = "drv-pcl", .portType = 2, .port = "9100"}, SetupFault::kRefused,
       "the address is missing"},
      {"TCP port out of range", "", {.driver = "drv-pcl", .portType = 2, .address = "h", .port = "65536"},
       SetupFault::kBadChoice, "from 1 to 65535, not \"65536\""},
      {"serial port without a device", "",
       {.driver = "drv-pcl", .portType = 1, .portName = "COM0"}, SetupFault::kRefused, "none is set for COM0"},
      {"serial device set to nothing", "[ports]\nCOM2=\n",
       {.driver = "drv-pcl", .portType = 3, .portName = "COM2"}, SetupFault::kRefused, "none is set for COM2"},
      {"default device not named", "", {.driver = "drv-pcl", .portType = 0}, SetupFault::kRefused,
       "name it as default= under [ports]"},
      {"port type out of range", "", {.driver = "drv-pcl", .portType = 6}, SetupFault::kBadChoice,
       "from 0 to 5, not 6"},
      {"paper the driver lacks", "", {.driver = "drv-pcl", .paper = "A0", .portType = 4}, SetupFault::kRefused,
       "drv-pcl does not offer the paper \"A0\"; it offers \"Letter"},
      {"driver that is a path", "", {.driver = "../lib/drv-pcl", .portType = 4}, SetupFault::kBadChoice,
       "is not a driver name"},
      {"driver that is not there", "", {.driver = "drv-nothing", .portType = 4}, SetupFault::kRefused,
       "cannot be loaded; the drivers here: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The COM2 case leaves a [ports] section behind, which must not reach the cases after it.
    // Removing a file that is not there is no error, so the first case gets past this too.
    std::filesystem::remove(root_.File("platform.ini"));
    if (!c.platformIni.empty()) root_.WriteFile("platform.ini", c.platformIni);
    const SetupOutcome outcome = WritePrinterSetup(c.choices);
    EXPECT_EQ(outcome.fault, c.fault);
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
    // No case may write, so the table needs no clean-up of prnt.cfg; a file left by one case would
    // fail the later ones as well.
    EXPECT_FALSE(std::filesystem::exists(root_.File("prnt.cfg")));
  }
}

TEST_F(SetupWriter, WritesWhatCanPrintAndKeepsWhatIsLeftOut) {
  // Members that the braces do not name keep their defaults; that is how a call leaves a choice
  // out.
  SetupOutcome first = WritePrinterSetup({.driver = "drv-pcl", .portType = 2, .address = "192.0.2.7", .port = "9100"});
  ASSERT_EQ(first.fault, SetupFault::kNone) << first.reason;
  EXPECT_EQ(first.path, root_.File("prnt.cfg").string());

  // A new paper only: the port stays as it was set up.
  SetupOutcome second = WritePrinterSetup({.driver = "drv-pcl.dll", .paper = "A4 (210mm x 297mm)"});
  ASSERT_EQ(second.fault, SetupFault::kNone) << second.reason;
  PrnConfig read;
  ASSERT_TRUE(ReadConfig(&read));
  EXPECT_EQ(read.driverLibrary, u"drv-pcl.dll");
  EXPECT_EQ(read.paperName, u"A4 (210mm x 297mm)");
  EXPECT_EQ(read.portType, 2);
  EXPECT_EQ(read.remoteAddress, u"192.0.2.7");
  EXPECT_EQ(read.remotePort, u"9100");
  EXPECT_TRUE(second.warnings.empty());

  // A serial device that is not there now may be there when printing (a
  // Bluetooth link bound later): written, with a warning that names it.
  root_.WriteFile("platform.ini", "[ports]\nCOM4=/nonexistent/rfcomm3\n");
  SetupOutcome serial = WritePrinterSetup({.driver = "drv-pcl", .portType = 3, .portName = "COM4", .baudRate = "19200"});
  ASSERT_EQ(serial.fault, SetupFault::kNone) << serial.reason;
  // Stops here unless there is exactly one warning, since the next line indexes the list.
  ASSERT_EQ(serial.warnings.size(), 1u);
  EXPECT_EQ(serial.warnings[0], "COM4 is /nonexistent/rfcomm3, which does not exist now");
  ASSERT_TRUE(ReadConfig(&read));
  EXPECT_EQ(read.portName, u"COM4");
  EXPECT_EQ(read.baudRate, u"19200");
}

TEST_F(SetupWriter, WarnsOfPortTimeOutsThatAreNotUsedAsTheyStand) {
  const struct {
    std::string platformIni;
    std::string warning; // "" for none
  } cases[] = {
      {"[tcp]\nwrite_timeout_ms=500\n",
       "[tcp] write_timeout_ms=500 in the platform settings is below 2000 ms: the end of a job still waits 2000 ms"},
      {"[tcp]\nwrite_timeout_ms=soon\n",
       "[tcp] write_timeout_ms=soon in the platform settings is not a time-out from 1 to 3600000 ms: 30000 ms is "
       "used instead"},
      {"[tcp]\nconnect_timeout_ms=0\n", "connect_timeout_ms=0 in the platform settings is not a time-out"},
      {"[tcp]\nwrite_timeout_ms=2000\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platformIni);
    root_.WriteFile("platform.ini", c.platformIni);
    const SetupOutcome outcome =
        WritePrinterSetup({.driver = "drv-pcl", .portType = 2, .address = "192.0.2.7", .port = "9100"});
    // A time-out that cannot be used is no ground for refusal: "soon" and 0 must still give kNone.
    ASSERT_EQ(outcome.fault, SetupFault::kNone) << outcome.reason;
    // An empty text would be found in every warning, at position 0, so the case that expects none
    // needs its own check. That case sits on the limit: 500 is warned of, 2000 is not.
    if (c.warning.empty()) {
      EXPECT_TRUE(outcome.warnings.empty());
    } else {
      ASSERT_EQ(outcome.warnings.size(), 1u);
      EXPECT_NE(outcome.warnings[0].find(c.warning), std::string::npos) << outcome.warnings[0];
    }
  }
}

} // namespace
