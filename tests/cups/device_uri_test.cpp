// The backend's device URIs: what each form reaches, and the malformed or
// unsafe ones refused with the reason.
#include "cups/device_uri.h"
#include "platform/text.h"
#include "printer_config/prn_config.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using quillory::cups::DevicePort;
using quillory::cups::ParseDeviceUri;
using quillory::cups::PortKind;

namespace {

// One row of the table of accepted URIs. The test parses uri once and hands the resulting port to
// three functions, each checked against one of the other fields.
struct GoodUri {
  const char* uri;
  int portType;          // in the printer configuration
  const char* described; // DescribePort
  const char* setting;   // platform setting "section/key=value", or ""
};

TEST(DeviceUri, EachFormReachesItsPort) {
  // The rows also fix how values are normalised: port 0515 comes back as 515, a serial line
  // without baud gets 9600, and %30 is decoded to the character 0, which gives /dev/rfcomm0. COM
  // names need no platform setting, while a /dev path on a serial line is mapped onto COM1.
  const GoodUri cases[] = {
      {"quillory://tcp/192.0.2.10:9100", 2, "TCP 192.0.2.10:9100", ""},
      {"quillory://tcp/printer.example:0515", 2, "TCP printer.example:515", ""},
      {"quillory://tcp/[::1]:9100", 2, "TCP [::1]:9100", ""},
      {"quillory://serial/COM3?baud=19200", 3, "serial line COM3 at 19200 baud", ""},
      {"quillory://serial/COM1", 3, "serial line COM1 at 9600 baud", ""},
      {"quillory://serial/dev/ttyUSB0?baud=115200", 3, "serial line /dev/ttyUSB0 at 115200 baud",
       "ports/COM1=/dev/ttyUSB0"},
      {"quillory://device/dev/usb/lp0", 0, "device /dev/usb/lp0", "ports/default=/dev/usb/lp0"},
      {"quillory://device/dev/rfcomm%30?baud=38400", 0, "device /dev/rfcomm0", "ports/default=/dev/rfcomm0"},
  };
  for (const GoodUri& c : cases) {
    SCOPED_TRACE(c.uri);
    std::string error;
    std::optional<DevicePort> port = ParseDeviceUri(c.uri, &error);
    // A refused URI ends the test here, since the code below dereferences the port.
    ASSERT_TRUE(port) << error;
    EXPECT_EQ(quillory::cups::DescribePort(*port), c.described);
    quillory::PrnConfig config;
    quillory::cups::ApplyPortToConfig(*port, &config);
    EXPECT_EQ(config.portType, c.portType);
    // The settings are joined without a separator, so one setting too many makes a string that
    // matches no row. default_speed is left out of the comparison; the last row, with its baud
    // option, therefore expects only ports/default.
    std::string settings;
    for (const auto& s : quillory::cups::PlatformSettingsFor(*port))
      if (s.key != "default_speed") settings += s.section + "/" + s.key + "=" + s.value;
    EXPECT_EQ(settings, c.setting);
  }
}

TEST(DeviceUri, ConfigurationCarriesTheAddressPortAndSpeed) {
  std::string error;
  quillory::PrnConfig tcp, serial;
  // The parsed port is dereferenced at once, so the literals in this test must stay URIs that the
  // parser accepts.
  quillory::cups::ApplyPortToConfig(*ParseDeviceUri("quillory://tcp/192.0.2.10:9100", &error), &tcp);
  // The configuration holds the port number and the speed as UTF-16 text too, not as integers.
  EXPECT_EQ(tcp.remoteAddress, u"192.0.2.10");
  EXPECT_EQ(tcp.remotePort, u"9100");
  quillory::cups::ApplyPortToConfig(*ParseDeviceUri("quillory://serial/COM4?baud=38400", &error), &serial);
  EXPECT_EQ(serial.portName, u"COM4");
  EXPECT_EQ(serial.baudRate, u"38400");
}

TEST(DeviceUri, MalformedAndUnsafeUrisAreRefusedWithTheReason) {
  // Each URI is paired with a fragment of its message, so the wording around the fragment may
  // change. Ports 0 and 70000 lie on either side of the range 1 to 65535. %0A is an escaped line
  // break and is refused as part of the path, while %2 is an escape cut short and gets a message
  // of its own.
  const std::pair<const char*, const char*> cases[] = {
      {"socket://192.0.2.10:9100", "starts with quillory://"},
      {"quillory:/tcp/192.0.2.10:9100", "starts with quillory://"},
      {"quillory://tcp/192.0.2.10", "port is missing"},
      {"quillory://tcp/192.0.2.10:0", "1 to 65535"},
      {"quillory://tcp/192.0.2.10:70000", "1 to 65535"},
      {"quillory://tcp/192.0.2.10:91x", "1 to 65535"},
      {"quillory://tcp/:9100", "not a host"},
      {"quillory://tcp/-rf:9100", "not a host"},
      {"quillory://tcp/[::1]9100", "IPv6"},
      {"quillory://tcp/a:1?baud=9600", "no options"},
      {"quillory://serial/COM0", "COM1 to COM9"},
      {"quillory://serial/COM12", "COM1 to COM9"},
      {"quillory://serial/COM1?baud=fast", "baud"},
      {"quillory://serial/COM1?parity=even", "unknown option"},
      {"quillory://device/dev/../etc/passwd", "not a device path"},
      {"quillory://device/dev/usb/lp0;rm", "not a device path"},
      {"quillory://device/dev/x%0Adefault=/etc/shadow", "not a device path"},
      {"quillory://device/dev/x%2", "malformed"},
      {"quillory://device/", "not a device path"},
      {"quillory://device/dev/usb lp0", "space"},
      {"quillory://parallel/dev/lp0", "tcp, serial or device"},
  };
  for (const auto& [uri, reason] : cases) {
    SCOPED_TRACE(uri);
    // A fresh string for each row, so that a message left by an earlier URI cannot satisfy the
    // search below.
    std::string error;
    EXPECT_FALSE(ParseDeviceUri(uri, &error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

TEST(DeviceUri, OnlyDevicesAndNamedPipesAreWrittenAsPrinters) {
  quillory::test::DeviceRoot folder;
  folder.WriteFile("plain-file", "not a printer");
  // A named pipe can be made in a temporary folder without special rights, which a device node
  // cannot.
  ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0600), 0);
  std::string error;
  EXPECT_TRUE(quillory::cups::CheckDeviceNode(*ParseDeviceUri("quillory://device/dev/null", &error), &error));
  // The folder's absolute path supplies the slash after "device", as in the /dev/null URI above.
  EXPECT_TRUE(quillory::cups::CheckDeviceNode(
      *ParseDeviceUri("quillory://device" + folder.File("pipe").string(), &error), &error))
      << error;
  EXPECT_FALSE(quillory::cups::CheckDeviceNode(
      *ParseDeviceUri("quillory://device" + folder.File("plain-file").string(), &error), &error));
  EXPECT_NE(error.find("not a device"), std::string::npos) << error;
  EXPECT_FALSE(
      quillory::cups::CheckDeviceNode(*ParseDeviceUri("quillory://device/dev/no-such-printer", &error), &error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  // For a TCP port there is no node on disk to look at, so the check passes.
  EXPECT_TRUE(quillory::cups::CheckDeviceNode(*ParseDeviceUri("quillory://tcp/h:1", &error), &error));
}

TEST(DeviceUri, OurSchemeIsToldApart) {
  EXPECT_TRUE(quillory::cups::IsQuilloryUri("quillory://tcp/h:1"));
  // One slash is enough to count as ours, although ParseDeviceUri insists on two. A mistyped URI
  // is thus recognised and can be refused with a reason. The colon is needed: the bare word and
  // quillory2 are not ours.
  EXPECT_TRUE(quillory::cups::IsQuilloryUri("quillory:/x"));
  EXPECT_FALSE(quillory::cups::IsQuilloryUri("quillory"));
  EXPECT_FALSE(quillory::cups::IsQuilloryUri("quillory2://tcp/h:1"));
  EXPECT_FALSE(quillory::cups::IsQuilloryUri("socket://h:9100"));
}

} // namespace
