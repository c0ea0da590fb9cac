// drv-lineprinter through the print manager and the real port library:
// bytes captured on a loopback listener and on a pseudo-terminal.
#include "drivers/common/driver_contract.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/string_list.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"

using namespace quillory;
using namespace quillory::test;

namespace {

// Runs the driver against a loopback listener by default; some tests write another configuration
// over it to reach a serial port or a file.
class LinePrinter : public ::testing::Test {
protected:
  // May be called again while a job is open, which the page extent test uses to change the paper
  // under a running job.
  void ConfigureTcp(const std::u16string& paper = u"8.5 x 11") {
    WriteLoopbackConfig(u"drv-lineprinter.dll", capture_.port(), paper);
  }
  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  TcpCapture capture_;
};

TEST_F(LinePrinter, TextWritesAndPagesArriveExactlyOverTcp) {
  ConfigureTcp();
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  EXPECT_EQ(PrnDrawChars(job, u"AB", 500, 700), PRN_OK); // no positioning, no line end
  // The zero byte in the middle shows that the length argument decides how much is sent, not a
  // terminator.
  const unsigned char raw[] = {0x1B, 'E', 0x00, 0xFF, '\r', '\n'};
  EXPECT_EQ(PrnWrite(job, raw, sizeof raw), PRN_OK);
  // Each character becomes one byte: U+00E9 is sent as E9 and the euro sign U+20AC as 80.
  EXPECT_EQ(PrnDrawChars(job, u"caf\x00E9 \x20AC", 0, 0), PRN_OK); // code page 1252
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  // Nothing of these is sent.
  EXPECT_EQ(PrnDrawLine(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawRectangle(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawRectangleFrame(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetOrientation(job, 1), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetFontOptions(job, 1, 1, 1), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawLogo(job, 0, 0, 1, 1, u"LOGO"), PRN_ERR_NOT_SUPPORTED);
  int type = 0;
  EXPECT_EQ(PrnDrawBarCode(job, 0, 0, &type, u"123", 50, 1, 2, 1), PRN_ERR_NOT_SUPPORTED);
  int height = -1;
  EXPECT_EQ(PrnGetCharHeight(job, &height), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnGetDeviceContext(job), nullptr);
  EXPECT_EQ(PrnReadMagCard(job, 0, 0, 0, 0, 0, 0, 0, 0), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  // Built from a pointer and a length, since a conversion from a plain character pointer would
  // stop at the zero byte.
  std::string expected = std::string("AB") + std::string(reinterpret_cast<const char*>(raw), sizeof raw) +
                         "caf\xE9 \x80" + "\x0C";
  EXPECT_EQ(capture_.WaitForBytes(), expected);
  EXPECT_TRUE(boxes_.boxes().empty());
}

// Width is 30 dots for each character, with the count held between 0 and the length of the text: 3
// of "abcde" gives 90, 10 gives 5 * 30 = 150, and -1 gives 0.
TEST_F(LinePrinter, MeasuresByAFixedPitchAndTakesOnlyCourier) {
  ConfigureTcp();
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  struct Case {
    const char16_t* text;
    int count;
    int width;
  } cases[] = {{u"abcde", 3, 90}, {u"abcde", 10, 150}, {u"abcde", 0, 0}, {u"", 4, 0}, {u"abcde", -1, 0}};
  for (const auto& c : cases) {
    // Starts at -1 so that an expected width of 0 proves the call wrote it.
    int width = -1;
    EXPECT_EQ(PrnGetCharsWidth(job, c.text, c.count, &width), PRN_OK);
    EXPECT_EQ(width, c.width) << c.count;
  }
  EXPECT_EQ(PrnSetFont(job, 10, u"Arial"), PRN_ERR_NOT_SUPPORTED);
  // Font names are matched with their case, so the lower-case name is refused although Courier is
  // accepted.
  EXPECT_EQ(PrnSetFont(job, 10, u"courier"), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetFont(job, 40, u"Courier New"), PRN_OK);
  EXPECT_EQ(PrnSetFont(job, 8, u"Courier"), PRN_OK);
  int width = 0;
  PrnGetCharsWidth(job, u"x", 1, &width);
  EXPECT_EQ(width, 30); // the size never changes the pitch
  PrnPrintCap cap{};
  EXPECT_EQ(PrnGetPrintCap(job, &cap), PRN_OK);
  EXPECT_EQ(ValuesOf(cap), (PrintCapValues{.graphical = 0, .rasterPage = 0, .capabilityMask = 0, .xResolution = 300,
                                           .yResolution = 300, .capabilityFlag = 0}));
  EXPECT_EQ(PrnClose(job), PRN_OK);
  // Measuring, choosing a font and asking for capabilities must not put a byte on the connection.
  EXPECT_EQ(capture_.WaitForBytes(), "");
}

// Names are compared exactly. An empty name and the lower-case "cont. feed" both fall back to the
// size of 8.5 x 11, while "Cont. feed" gives 900 by 30000.
TEST_F(LinePrinter, PageExtentFollowsThePaperName) {
  struct Case {
    std::u16string paper;
    int width, height;
  } cases[] = {{u"8.5 x 11", 2370, 3000}, {u"3.5 x 8", 900, 2400}, {u"Cont. feed", 900, 30000},
               {u"", 2370, 3000}, {u"cont. feed", 2370, 3000}};
  ConfigureTcp();
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  for (const auto& c : cases) {
    ConfigureTcp(c.paper); // read again on every call
    int w = 0, h = 0;
    EXPECT_EQ(PrnGetPageExtent(job, &w, &h), PRN_OK);
    EXPECT_EQ(w, c.width) << ToUtf8(c.paper);
    EXPECT_EQ(h, c.height) << ToUtf8(c.paper);
  }
  EXPECT_EQ(PrnClose(job), PRN_OK);
}

TEST_F(LinePrinter, SerialTypesOneAndThreeReachAPseudoTerminal) {
  struct Case {
    int portType;
    std::u16string portName;
    // The port the driver is expected to open. A name without an upper-case COM falls back to port
    // 1, which is why com7 is paired with COM1.
    const char* setting;
  } cases[] = {{1, u"COM4", "COM4"}, {3, u"COM2", "COM2"}, {3, u"com7", "COM1"}};
  for (const auto& c : cases) {
    PseudoTerminal pty;
    // Must be set before the job is opened, because it maps the port name to the pseudo-terminal
    // that the open then uses.
    ASSERT_EQ(qySetPlatformSetting("ports", c.setting, pty.devicePath().c_str()), 0);
    WriteTestConfig({.driver = u"drv-lineprinter", .portType = c.portType, .portName = c.portName,
                     .baudRate = u"19200"});
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK) << c.portType;
    EXPECT_EQ(PrnDrawChars(job, u"Hello", 0, 0), PRN_OK);
    EXPECT_EQ(PrnNewPage(job), PRN_OK);
    // Six bytes are the five letters and the form feed of the page end. They are read while the
    // job is still open.
    EXPECT_EQ(pty.Read(6), "Hello\x0C") << c.portType;
    EXPECT_EQ(PrnClose(job), PRN_OK);
  }
}

TEST_F(LinePrinter, FileTypeWritesTestoutInTheDeviceRoot) {
  WriteTestConfig({.driver = u"drv-lineprinter.dll", .portType = 4});
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  PrnDrawChars(job, u"one", 0, 0);
  PrnNewPage(job);
  // The job is closed before the file is read, so that the output is complete.
  EXPECT_EQ(PrnClose(job), PRN_OK);
  EXPECT_EQ(root_.ReadFile("Testout.txt"), "one\x0C");
}

TEST_F(LinePrinter, AFailedOpenStillHandsBackTheJobForClosing) {
  // Nothing listens on this port once the capture is gone.
  int deadPort;
  {
    // Gives a port number that was just free and, once the inner scope has ended, has no listener,
    // so connecting to it fails.
    TcpCapture gone;
    deadPort = gone.port();
  }
  WriteLoopbackConfig(u"drv-lineprinter", deadPort);
  PrnJob job = nullptr;
  int result = PrnOpenByConfig(&job);
  EXPECT_NE(result, PRN_OK);
  // The job comes back even though the open failed, and the caller has to close it.
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  // The retrying open closes what each attempt handed back.
  SleepRecorder sleeps;
  // Cleared first, since a handle that is still set is refused as already open.
  job = nullptr;
  EXPECT_EQ(PrnOpenByConfigWait(&job, 2, 3), result);
  EXPECT_EQ(job, nullptr);
  // Two attempts three seconds apart sleep once, 3000 milliseconds; there is no wait after the
  // last attempt. The recorder stands in for the real waiting.
  EXPECT_EQ(sleeps.sleeps(), std::vector<uint32_t>{3000});
  EXPECT_EQ(PrnClose(nullptr), PRN_ERR_NO_JOB);
}

// The driver entries called directly, as the set-up program and the print
// manager see them.
TEST(LinePrinterEntries, NullJobsSecondOpenAndDriverInfo) {
  DeviceRoot root;
  TcpCapture capture;
  WriteLoopbackConfig(u"drv-lineprinter", capture.port());
  DriverLibrary library("drv-lineprinter.dll");
  ASSERT_TRUE(library.loaded());
  auto open = library.Entry<PFN_PrnOpenByConfig>("PrnOpenByConfig");
  auto close = library.Entry<PFN_PrnClose>("PrnClose");
  auto newPage = library.Entry<PFN_PrnNewPage>("PrnNewPage");
  auto write = library.Entry<PFN_PrnWrite>("PrnWrite");
  auto extent = library.Entry<PFN_PrnGetPageExtent>("PrnGetPageExtent");
  EXPECT_EQ(ExportedOptionalEntries(library), std::vector<std::string>{});

  PrnJob job = nullptr;
  ASSERT_EQ(open(&job), PRN_OK);
  // Passing a copy lets the test check that the refused open leaves the handle as it was, without
  // risking the job it still has to close.
  PrnJob again = job;
  EXPECT_EQ(open(&again), PRN_ERR_ALREADY_OPEN);
  EXPECT_EQ(again, job);
  // The listener counts a connection some time after the open returns, so this polls for up to two
  // seconds, 200 times 10 milliseconds, before the job is closed.
  for (int i = 0; i < 200 && capture.connectionCount() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(close(job), PRN_OK);
  capture.WaitForBytes(1);
  EXPECT_EQ(capture.connectionCount(), 1); // the second open touched no port
  EXPECT_EQ(close(nullptr), PRN_ERR_NO_JOB);
  EXPECT_EQ(newPage(nullptr), PRN_ERR_NO_JOB);
  EXPECT_EQ(write(nullptr, reinterpret_cast<const unsigned char*>("x"), 1), PRN_ERR_NO_JOB);
  // The 7 is a marker: without a job the call must return its error and leave the width untouched.
  int w = 7, h = 7;
  EXPECT_EQ(extent(nullptr, &w, &h), PRN_ERR_NO_JOB);
  EXPECT_EQ(w, 7);

  const DriverInfo info = ReadDriverInfo(library.Entry<PFN_DrvGetDriverInfo>("DrvGetDriverInfo"));
  EXPECT_EQ(info.result, PRN_OK);
  EXPECT_EQ(info.name, u"Star DP8430");
  EXPECT_EQ(info.version, u"1.0");
  EXPECT_EQ(info.papers, (std::vector<std::u16string>{u"8.5 x 11", u"3.5 x 8", u"Cont. feed"}));
  EXPECT_EQ(info.margins, std::vector<std::u16string>{u"0"});
  EXPECT_EQ(info.modes, std::vector<std::u16string>{u"Standard"});
}

} // namespace
