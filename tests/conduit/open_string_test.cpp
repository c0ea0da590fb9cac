// Which port types and open strings OutLibInit accepts. Init only parses,
// so none of these touches a device or the network.
#include "tests/conduit/port_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillory::test {
namespace {

// Feeds a table of port types and open strings to OutLibInit through one parameterised test, which
// checks the returned code and the handle together. Success must give a non-zero handle that Term
// releases; refusal must leave the handle at zero. A further parsing rule needs only another row
// in the table at the end.
struct OpenStringCase {
  int portType;
  std::optional<std::string> openString; // nullopt: a null pointer
  int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// OpenStringCase. Failures then show the type and string instead of the raw bytes of the struct.
void PrintTo(const OpenStringCase& c, std::ostream* os) {
  *os << "type " << c.portType << " \"" << (c.openString ? *c.openString : "<null>") << "\"";
}

class ConduitOpenString : public ::testing::TestWithParam<OpenStringCase> {};

TEST_P(ConduitOpenString, InitAcceptsOrRejects) {
  DeviceRoot root;
  const OpenStringCase& c = GetParam();
  OutLibHandle handle = 77; // a failed Init must not leave this behind
  // A null pointer and an empty string stay separate cases: nullopt passes nullptr, while ""
  // passes a pointer to a terminating NUL. The pointer stays valid during the call because the
  // parameter object outlives the test body.
  int result = OutLibInit(&handle, c.portType, c.openString ? c.openString->c_str() : nullptr);
  // EXPECT rather than ASSERT, and the branch below follows the actual result: a string accepted
  // by mistake still has its handle released.
  EXPECT_EQ(result, c.expected);
  if (result == OUTLIB_OK) {
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(OutLibTerm(handle), OUTLIB_OK);
  } else {
    EXPECT_EQ(handle, 0u);
  }
}

constexpr int kOk = OUTLIB_OK;
constexpr int kBad = OUTLIB_ERR_BAD_PARAMETER;
// Also used with type 100 at the end of the table, where the string is well formed and only the
// port type can be the reason for refusal.
const std::string kSerial57600 = "<COMMSPEED>{57600}<COMMPORT>{1}<FLOWCONTROL>{0}";

// The serial rows require speed, port and flow control once each, in any order, with nothing
// unknown or trailing. Speeds come from a fixed set: 1200 and 921600 pass, 300 and 1234 do not,
// and the 20-digit value, too big for 64 bits, must not wrap into an accepted one. Flow control 2
// is refused. COMMPORT 0 passes here, as a missing device shows only on Open. TCP ports run from 1
// to 65535, so 0 and 65536 mark both edges, and an IPv6 address needs brackets to keep its colons
// apart from the port's.
INSTANTIATE_TEST_SUITE_P(
    PortTypes, ConduitOpenString,
    ::testing::Values(
        // Type 0: the configured device, or a serial port in the serial form.
        OpenStringCase{0, std::nullopt, kOk}, OpenStringCase{0, "", kOk}, OpenStringCase{0, "New Open Method", kOk},
        OpenStringCase{0, "<COMMSPEED>{57600}<COMMPORT>{3}<FLOWCONTROL>{0}", kOk},
        OpenStringCase{0, "new open method", kBad}, OpenStringCase{0, "/dev/usb/lp0", kBad},
        // Types 1 and 3: the serial form.
        OpenStringCase{1, kSerial57600, kOk}, OpenStringCase{3, kSerial57600, kOk},
        OpenStringCase{3, "<COMMSPEED>{9600}<COMMPORT>{12}<FLOWCONTROL>{0}", kOk},
        OpenStringCase{3, "<COMMSPEED>{1200}<COMMPORT>{0}<FLOWCONTROL>{1}", kOk},
        OpenStringCase{3, "<COMMSPEED>{921600}<COMMPORT>{9}<FLOWCONTROL>{0}", kOk},
        OpenStringCase{3, "<COMMPORT>{2}<FLOWCONTROL>{0}<COMMSPEED>{19200}", kOk},
        OpenStringCase{1, std::nullopt, kBad}, OpenStringCase{3, "", kBad},
        OpenStringCase{3, "<COMMSPEED>{1234}<COMMPORT>{1}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{300}<COMMPORT>{1}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600 }<COMMPORT>{1}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{}<COMMPORT>{1}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{fast}<COMMPORT>{1}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600}<COMMPORT>{}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600}<COMMPORT>{-1}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600}<COMMPORT>{COM1}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600}<COMMPORT>{1}<FLOWCONTROL>{2}", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600}<COMMPORT>{1}", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600}<COMMPORT>{1}<FLOWCONTROL>{0}<COMMPORT>{2}", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600}<COMMPORT>{1}<FLOWCONTROL>{0}<PARITY>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600}<COMMPORT>{1}<FLOWCONTROL>{0}x", kBad},
        OpenStringCase{3, "<COMMSPEED>{9600<COMMPORT>{1}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED{9600}<COMMPORT>{1}<FLOWCONTROL>{0}", kBad},
        OpenStringCase{3, "<COMMSPEED>{99999999999999999999}<COMMPORT>{1}<FLOWCONTROL>{0}", kBad},
        // Type 2: address and port.
        OpenStringCase{2, "127.0.0.1:9100", kOk}, OpenStringCase{2, "printer.example:9100", kOk},
        OpenStringCase{2, "[::1]:9100", kOk}, OpenStringCase{2, "10.0.0.5:65535", kOk},
        OpenStringCase{2, ":", kBad}, OpenStringCase{2, "printer:", kBad}, OpenStringCase{2, ":9100", kBad},
        OpenStringCase{2, "printer", kBad}, OpenStringCase{2, "printer:0", kBad},
        OpenStringCase{2, "printer:65536", kBad}, OpenStringCase{2, "printer:raw", kBad},
        OpenStringCase{2, "printer:+9100", kBad}, OpenStringCase{2, "::1:9100", kBad},
        OpenStringCase{2, "[::1]9100", kBad}, OpenStringCase{2, "[::1]:", kBad}, OpenStringCase{2, "[]:9100", kBad},
        OpenStringCase{2, std::nullopt, kBad}, OpenStringCase{2, "", kBad},
        // Type 4: a device file name.
        OpenStringCase{4, "Testout.txt", kOk}, OpenStringCase{4, std::nullopt, kBad}, OpenStringCase{4, "", kBad},
        // Type 5: the spooler takes no open string.
        OpenStringCase{5, std::nullopt, kOk},
        // No such port type.
        OpenStringCase{6, "Testout.txt", kBad}, OpenStringCase{-1, std::nullopt, kBad},
        OpenStringCase{100, kSerial57600, kBad}));

} // namespace
} // namespace quillory::test
