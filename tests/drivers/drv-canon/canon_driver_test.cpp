// drv-canon through the print manager and the real port library: its
// entries, the exact bytes of a blank page, drawn pages read back with the
// independent Canon decoder, and a printer that goes away mid-page.
#include "drivers/common/driver_contract.h"
#include "interfaces/outlib.h"
#include "platform/graphics/graphics.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "tests/support/canvas_snapshot.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"
#include "tools/decoders/canon_decoder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace quillory;
using namespace quillory::test;
using namespace std::string_literals;

namespace {

// The s suffix matters: these strings contain zero bytes, and a plain literal would be cut at the
// first of them when turned into a std::string.
const std::string kPageSetUp = "\x1B\x5B\x4B\x02\x00\x00\x0F"s + "\x1B\x28\x64\x02\x00\x01\x2C"s + "\x1B\x28\x62\x01\x00\x01"s;
const std::string kAdvance = "\x1B\x28\x65\x02\x00\x00\x01"s;
const std::u16string kLetter = u"Letter (8.5 x 11)";

// Opens jobs through the print manager with output going to a file, so a test can draw, close and
// then read back what was sent. The members are destroyed in reverse order, so the driver library
// goes first and the device root last.
class CanonTest : public ::testing::Test {
protected:
  void ConfigureFile(const std::u16string& paper = kLetter, const std::u16string& margin = u"0") {
    // Port type 4 writes to Testout.txt, the file the tests read back through root_.
    WriteTestConfig({.driver = u"drv-canon", .portType = 4, .paper = paper, .margin = margin});
  }
  PrnJob OpenFile(const std::u16string& paper = kLetter, const std::u16string& margin = u"0") {
    ConfigureFile(paper, margin);
    PrnJob job = nullptr;
    // ASSERT cannot be used in a function that returns a value, so a failed open is only recorded
    // here and callers check the job themselves.
    EXPECT_EQ(PrnOpenByConfig(&job), PRN_OK);
    return job;
  }
  // Fetches an entry from the driver library itself, for calls that should not pass through the
  // print manager.
  template <typename Fn> Fn DriverEntry(const char* name) { return driver_.Entry<Fn>(name); }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  DriverLibrary driver_{"drv-canon.dll"};
};

TEST_F(CanonTest, DriverInformationCapabilitiesAndUnsupportedEntries) {
  const DriverInfo info = ReadDriverInfo(DriverEntry<PFN_DrvGetDriverInfo>("DrvGetDriverInfo"));
  EXPECT_EQ(info.name, u"Canon i70 ( Fidelis )");
  EXPECT_EQ(info.version, u"1.0");
  ASSERT_EQ(info.papers.size(), 14u);
  EXPECT_EQ(info.papers.front(), kLetter);
  EXPECT_EQ(info.papers.back(), u"Envelope Monarch");
  EXPECT_EQ(info.margins, (std::vector<std::u16string>{u"0", u"0.25", u"0.5", u"0.75", u"1", u"1.25", u"1.5", u"1.75", u"2"}));
  EXPECT_EQ(info.modes, std::vector<std::u16string>{u"Standard"});
  EXPECT_TRUE(ExportedOptionalEntries(driver_).empty());
  PrnPrintCap cap{};
  // The capabilities are available without an open job.
  EXPECT_EQ(DriverEntry<PFN_PrnGetPrintCap>("PrnGetPrintCap")(nullptr, &cap), PRN_OK);
  EXPECT_EQ(ValuesOf(cap), (PrintCapValues{1, 1, 7, 300, 300, 1}));

  PrnJob job = OpenFile();
  ASSERT_NE(job, nullptr);
  // A copy is passed in, so the job stays usable whatever the refused call does to its argument. A
  // handle that is already set is what makes the driver refuse.
  PrnJob taken = job;
  EXPECT_EQ(DriverEntry<PFN_PrnOpenByConfig>("PrnOpenByConfig")(&taken), PRN_ERR_ALREADY_OPEN);
  QyBitmap bitmap = qyCreateBitmap(8, 8, 1, 1);
  EXPECT_EQ(DriverEntry<PFN_PrnDrawBitmapStretch>("PrnDrawBitmapStretch")(job, bitmap, 0, 0, 16, 16),
            PRN_ERR_NOT_SUPPORTED);
  qyDeleteBitmap(bitmap);
  const int type = 1;
  EXPECT_EQ(PrnDrawBarCode(job, 0, 0, &type, u"1", 10, 1, 2, 0), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawLogo(job, 0, 0, 1, 1, u"L"), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  EXPECT_EQ(root_.ReadFile("Testout.txt"), ""); // nothing is sent at open
  EXPECT_EQ(DriverEntry<PFN_PrnNewPage>("PrnNewPage")(nullptr), PRN_ERR_NO_JOB);
}

TEST_F(CanonTest, ABlankLetterPageIsSentExactly) {
  PrnJob job = OpenFile();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  // The bytes 81 00 81 00 D9 00 are PackBits repeats of 128, 128 and 40 zero bytes, together the
  // 296 bytes of a Letter line.
  const std::string line = "\x1B\x28\x41\x07\x00\x4B\x81\x00\x81\x00\xD9\x00\x0D"s;
  std::string expected = kPageSetUp + line;
  // Starts at 1 because an advance stands between lines, not before the first: 3024 lines need
  // 3023 advances.
  for (int i = 1; i < 3024; ++i) expected += kAdvance + line;
  expected += "\x0C";
  const std::string sent = root_.ReadFile("Testout.txt");
  EXPECT_EQ(sent.size(), expected.size());
  // Compared as a truth value because EXPECT_EQ would print both strings, about 60,000 bytes each,
  // on a mismatch. The size check above gives a first hint instead.
  EXPECT_TRUE(sent == expected);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(CanonTest, DrawnPagesComeBackDotForDotInBothOrientations) {
  // 29 dots do not fill the 4 bytes of a row, so the last 3 bits are padding that must not appear
  // on the page.
  QyBitmap mono = qyCreateBitmap(29, 17, 1, 1);
  // Rows differ in a cycle of three and bytes differ within a row, for example 35 36 37 38 in row
  // 1 and 6A 6B 6C 6D in row 2, so a shifted or mirrored picture would not match.
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 4; ++x) qyBitmapRow(mono, y)[x] = static_cast<uint8_t>(0x35 * (y % 3) + x);
  struct Case {
    std::u16string paper;
    int orientation;
  } cases[] = {{kLetter, 0}, {kLetter, 1}, {u"Franklin Classic (5.5 x 8.5)", 1}, {u"Envelope Monarch", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.paper) + (c.orientation ? " landscape" : " portrait"));
    // The quarter-inch margin moves the drawing by 75 dots, so the comparison covers the offset
    // too.
    PrnJob job = OpenFile(c.paper, u"0.25");
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(PrnSetOrientation(job, c.orientation), PRN_OK);
    // The canvas differs from paper to paper, so several of the shapes are placed relative to this
    // extent.
    int width = 0, height = 0;
    PrnGetPageExtent(job, &width, &height);
    PrnSetFont(job, 12, u"Arial");
    PrnDrawChars(job, u"Canon i70 & Quillory", 20, 30);
    PrnSetFont(job, 9, u"Times New Roman");
    PrnSetFontOptions(job, 1, 0, 1);
    PrnDrawChars(job, u"italic, underlined", 40, height / 2);
    PrnDrawLine(job, 0, 0, width, height);
    PrnDrawRectangle(job, 100, 400, width / 2, 700);
    PrnDrawRectangleFrame(job, width - 200, height - 100, width, height);
    PrnDrawBitmap(job, mono, 21, 900);
    // Must be taken before PrnNewPage, which leaves the canvas white.
    const decode::PageImage picture = SnapshotCanvas(job);
    // Guards against a comparison of two empty pages, which would succeed without proving
    // anything.
    ASSERT_GT(picture.InkedRows(), 200);
    ASSERT_EQ(PrnNewPage(job), PRN_OK);
    EXPECT_TRUE(CanvasIsWhite(job));
    ASSERT_EQ(PrnClose(job), PRN_OK);
    const decode::DecodeResult decoded = decode::DecodeCanon(root_.ReadFile("Testout.txt"));
    ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
    ASSERT_EQ(decoded.pages.size(), 1u);
    // A landscape canvas is sent turned onto the upright paper, so the snapshot is turned the same
    // way before it is compared.
    const decode::PageImage expected = c.orientation == 1 ? TurnOntoPaper(picture) : picture;
    EXPECT_EQ(decoded.pages[0].width, expected.width);
    EXPECT_EQ(decoded.pages[0].height, expected.height);
    EXPECT_EQ(decoded.pages[0].dpi, 300);
    EXPECT_EQ(decode::DescribeInkDifference(decoded.pages[0], expected), "");
  }
  qyDeleteBitmap(mono);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(CanonTest, TheMarginMovesDrawingRightAndNarrowsThePage) {
  PrnJob job = OpenFile(kLetter, u"2");
  ASSERT_NE(job, nullptr);
  int width = 0, height = 0;
  EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
  // The 2 inch margin is 600 dots at 300 dpi: 2368 - 600 = 1768. The height is unaffected.
  EXPECT_EQ(std::pair(width, height), std::pair(1768, 3024));
  PrnDrawLine(job, 0, 5, 1, 5);
  // Inks the last drawable column, 1767, which lands on 1767 + 600 = 2367, the last dot of the
  // sent line.
  PrnDrawLine(job, width - 1, 6, width, 6);
  ASSERT_EQ(PrnNewPage(job), PRN_OK);
  ASSERT_EQ(PrnClose(job), PRN_OK);
  const decode::DecodeResult decoded = decode::DecodeCanon(root_.ReadFile("Testout.txt"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  decode::PageImage expected;
  // The expected page has the full 2368 dots, because the margin is sent as white dots and not
  // left out.
  decode::PageImage::Make(2368, 3024, &expected);
  expected.SetDot(600, 5);
  expected.SetDot(2367, 6);
  EXPECT_EQ(decode::DescribeInkDifference(decoded.pages.at(0), expected), "");
}

// Accepts one connection; Drop resets it, as a printer that is switched off.
class DroppingListener {
public:
  // Binds to port 0 so that the system picks a free port, then reads the number back. If any step
  // fails port_ stays 0, which the test checks before going on.
  DroppingListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 1) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
      port_ = ntohs(addr.sin_port);
    // accept blocks until a client connects, so it waits on its own thread while the test opens
    // the job.
    thread_ = std::thread([this] { connection_ = ::accept(fd_, nullptr, nullptr); });
  }
  ~DroppingListener() {
    // The thread has to be joined before the listening socket is closed and before the std::thread
    // is destroyed, since destroying a joinable one ends the program.
    Drop();
    ::close(fd_);
  }
  int port() const { return port_; }
  // Waits for the connection and resets it.
  void Drop() {
    // Makes a second call harmless: after the explicit Drop the thread is no longer joinable, and
    // the destructor's call returns here.
    if (!thread_.joinable()) return;
    // connection_ is written by the accepting thread, so it may be read only after this join.
    thread_.join();
    if (connection_ < 0) return;
    // Lingering switched on with a time of 0 makes close reset the connection instead of ending it
    // in order, so later writes by the driver fail.
    linger reset{1, 0};
    ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(connection_);
    connection_ = -1;
  }

private:
  int fd_ = -1;
  int port_ = 0;
  int connection_ = -1;
  std::thread thread_;
};

TEST_F(CanonTest, APrinterThatGoesAwayFailsThePageAfterTheMessage) {
  DroppingListener printer;
  ASSERT_GT(printer.port(), 0);
  WriteLoopbackConfig(u"drv-canon", printer.port(), kLetter);
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  // Inks the page, so that the white canvas checked at the end can only come from the failed page
  // having been cleared.
  PrnDrawRectangleFrame(job, 0, 0, 2368, 3024);
  printer.Drop();
  const int result = PrnNewPage(job);
  EXPECT_NE(result, PRN_OK);
  EXPECT_EQ(result, PRN_ERR_PORT); // the port failure, as the driver contract names it
  // The page has 3024 lines, yet the failure must be shown once and not for each line.
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].title, "Quillory");
  EXPECT_EQ(boxes_.boxes()[0].text, "Error writing out line");
  EXPECT_TRUE(CanvasIsWhite(job));
  PrnClose(job);
}

} // namespace
