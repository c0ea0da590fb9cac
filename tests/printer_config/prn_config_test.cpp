// The "prnt.cfg" reader and writer: the archive string encoding, both
// versions, and files that end early or lie about their lengths.
#include "printer_config/prn_config.h"
#include "tests/printer_config/sample_configs.h"
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

using namespace quillory;
using namespace quillory::test;

namespace {

// Taking int values lets bytes above 0x7F be written without a narrowing error; each is cast to
// char one by one.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}


TEST(PrnConfigFormat, WritesVersion101WithMarkedWideStrings) {
  PrnConfig c;
  c.driverLibrary = u"A";
  std::string bytes = SerializeConfig(c);
  // A string is the marker FF FE FF, a count of characters (not bytes) and the text in
  // little-endian UTF-16. The version thus takes 3 + 1 + 8 = 12 bytes and an empty string 4. The
  // two Int32 values are the port type and the reserved value. No version was set on the record:
  // the writer supplies it.
  std::string expected = Bytes({0xFF, 0xFE, 0xFF, 4, '1', 0, '.', 0, '0', 0, '1', 0}) +
                         Bytes({0xFF, 0xFE, 0xFF, 1, 'A', 0}) + Bytes({0xFF, 0xFE, 0xFF, 0}) + Int32(0) +
                         Bytes({0xFF, 0xFE, 0xFF, 0}) + Bytes({0xFF, 0xFE, 0xFF, 0}) + Bytes({0xFF, 0xFE, 0xFF, 0}) +
                         Int32(0) + Bytes({0xFF, 0xFE, 0xFF, 0}) + Bytes({0xFF, 0xFE, 0xFF, 0});
  EXPECT_EQ(bytes, expected);
}

TEST(PrnConfigFormat, LengthPrefixFormsAroundTheirLimits) {
  struct Case {
    size_t length;
    // One byte holds counts up to 254, and FF announces a 16-bit count. That form ends at 0xFFFD,
    // and FF FF announces a 32-bit count from 0xFFFE on. For example, 70000 is 0x11170, stored low
    // byte first as 70 11 01 00.
    std::string prefix;
  } cases[] = {
      {254, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
      {255, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
      {0xFFFD, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF})},
      {0xFFFE, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
      {70000, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    PrnConfig config = SampleConfig();
    config.paperName.assign(c.length, u'\x00E9'); // a character beyond ASCII
    // U+00E9 would survive being cut to one byte, but U+20AC would not, so a lost high byte is
    // noticed.
    config.paperName[0] = u'\x20AC';
    std::string bytes = SerializeConfig(config);
    EXPECT_EQ(bytes.find(c.prefix) != std::string::npos, true) << c.length;
    PrnConfig back;
    ASSERT_TRUE(ParseConfig(bytes, &back)) << c.length;
    EXPECT_EQ(back.paperName, config.paperName) << c.length;
    // Fields behind the long string come out right only if the reader consumed exactly the bytes
    // that its length announced.
    EXPECT_EQ(back.remotePort, u"9100") << c.length;
    EXPECT_EQ(back.reservedValue, -17);
  }
}

TEST(PrnConfigFormat, OlderVersionWithEightBitStringsReadsSevenFields) {
  const std::string bytes = OlderVersionRecord();
  PrnConfig c;
  ASSERT_TRUE(ParseConfig(bytes, &c));
  EXPECT_EQ(c.version, u"1.00");
  EXPECT_EQ(c.driverLibrary, u"drv-lineprinter.dll");
  EXPECT_EQ(c.portType, 2);
  EXPECT_EQ(c.portName, u"COM\x00E9");
  // The older record ends after the port name, so the last three fields keep their empty values
  // and the read still succeeds.
  EXPECT_EQ(c.reservedValue, 0);
  EXPECT_EQ(c.remoteAddress, u"");
  EXPECT_EQ(c.remotePort, u"");
}

TEST(PrnConfigFormat, VersionComparisonIsExact) {
  PrnConfig c = SampleConfig();
  std::string bytes = SerializeConfig(c);
  // Rewrite the version to "1.01 " (with a trailing space): fields 8-10 are not read.
  std::string other = Bytes({0xFF, 0xFE, 0xFF, 5, '1', 0, '.', 0, '0', 0, '1', 0, ' ', 0}) + bytes.substr(12);
  // The first 12 bytes of the good record are its version string, so substr(12) swaps only that.
  // The bytes of the last three fields are still there; leaving them unread is not an error.
  PrnConfig back;
  ASSERT_TRUE(ParseConfig(other, &back));
  EXPECT_EQ(back.remoteAddress, u"");
  EXPECT_EQ(back.driverLibrary, u"drv-pcl.dll");
}

TEST(PrnConfigFormat, TruncatedOrCorruptFilesGiveAnEmptyRecord) {
  std::string good = SerializeConfig(SampleConfig());
  PrnConfig back;
  for (size_t cut = 0; cut < good.size(); ++cut) {
    // Refilled on every pass, so that the check below proves the reader clears old contents when
    // it fails. Every length from 0 to one byte short of the whole record must be refused.
    back.driverLibrary = u"stale";
    EXPECT_FALSE(ParseConfig(std::string_view(good).substr(0, cut), &back)) << cut;
    EXPECT_EQ(back.driverLibrary, u"") << cut;
    EXPECT_EQ(back.portType, 0) << cut;
  }
  // Lengths far beyond the file's end never allocate or read past it.
  std::string huge32 = Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  std::string huge16 = Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xF0, 0xFF, 'a', 0});
  std::string narrow = Bytes({0xFE, 'a', 'b'});
  // The lengths claim 0x7FFFFFFF characters with none present, 0xFFF0 with one present, and 254
  // eight-bit characters with two present.
  for (const auto& bad : {huge32, huge16, narrow}) {
    EXPECT_FALSE(ParseConfig(bad, &back));
    EXPECT_EQ(back.version, u"");
  }
}

TEST(PrnConfigFile, RoundTripThroughTheDeviceRootAndMissingFile) {
  DeviceRoot root;
  PrnConfig c;
  EXPECT_FALSE(ReadConfig(&c));
  ASSERT_TRUE(WriteConfig(SampleConfig()));
  ASSERT_TRUE(ReadConfig(&c));
  EXPECT_EQ(c.version, u"1.01");
  EXPECT_EQ(c.paperName, u"A4 (210mm x 297mm)");
  EXPECT_EQ(c.remoteAddress, u"127.0.0.1");
  EXPECT_TRUE(std::filesystem::exists(root.File("prnt.cfg")));
  // The driver name's field begins at byte 12 and its text at byte 16, so a cut at 30 falls inside
  // the name. The record still holds the values of the earlier read, and the failure has to wipe
  // them.
  root.WriteFile("prnt.cfg", root.ReadFile("prnt.cfg").substr(0, 30));
  EXPECT_FALSE(ReadConfig(&c));
  EXPECT_EQ(c.driverLibrary, u"");
}

// Gives up every capability, so that even the superuser is held to the file
// modes (a read-only file is then read-only for it as well).
void DropCapabilities() {
  // Process id 0 means the caller, and the zeroed sets leave it no capability at all. This cannot
  // be undone, so call it only in a child process. The result is not checked here; the caller
  // tests the effect by trying to open the file for writing.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  syscall(SYS_capset, &header, data);
}

TEST(PrnConfigFile, AReadOnlyFileIsRead) {
  DeviceRoot root;
  ASSERT_TRUE(WriteConfig(SampleConfig()));
  const std::string path = root.File("prnt.cfg").string();
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The child process keeps the loss of capabilities away from the other tests. Exit code 2 means
  // the file was still writable and the test proved nothing; 1 means the read itself failed.
  // ReadConfig passes only if it does not ask for write access.
  EXPECT_EXIT(
      {
        DropCapabilities();
        const int writable = ::open(path.c_str(), O_RDWR);
        if (writable >= 0) std::_Exit(2); // the file is not read-only for this test
        PrnConfig c;
        std::_Exit(ReadConfig(&c) && c.remotePort == u"9100" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(PrnConfigFile, AnythingButARegularFileIsNeitherReadNorWrittenAndNeverWaitedFor) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  } cases[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
      {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }},
      {"link to a device", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRoot root;
    // Each case gets a fresh folder, and the odd file is made before the child starts. The device
    // case matters because /dev/zero never reaches an end: a reader that followed the link and
    // read to the end would not finish.
    c.make(root.File("prnt.cfg").string());
    // A reader that waited for the FIFO's other end would never return: the
    // alarm ends the child process then, and the test fails.
    EXPECT_EXIT(
        {
          ::alarm(10);
          PrnConfig config;
          const bool read = ReadConfig(&config);
          const bool written = WriteConfig(SampleConfig());
          std::_Exit(!read && !written && config.driverLibrary.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

TEST(PrnConfigPortName, NamesWithoutComBecomeCom1) {
  struct Case {
    std::u16string configured;
    std::u16string used;
  } cases[] = {{u"COM3", u"COM3"}, {u"com3", u"COM1"}, {u"", u"COM1"}, {u"BTCOM7", u"BTCOM7"}, {u"/dev/ttyS0", u"COM1"}};
  // "COM" is looked for with case and at any position: "BTCOM7" stays as it is, while "com3" is
  // replaced.
  for (const auto& c : cases) {
    PrnConfig config;
    config.portName = c.configured;
    // PortName() also stores the name it settles on in portName, so it must be called before the
    // field is checked.
    EXPECT_EQ(config.PortName(), c.used);
    EXPECT_EQ(config.portName, c.used);
  }
}

} // namespace
