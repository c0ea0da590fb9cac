// drv-star-tsp through the print manager and the real port library: the
// bytes a printer on loopback or a pseudo-terminal receives, and round trips
// through the independent Star raster decoder.
#include "drivers/common/driver_contract.h"
#include "interfaces/outlib.h"
#include "platform/graphics/graphics.h"
#include "platform/loader.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "platform/string_list.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "tests/drivers/receipt_support/receipt_test_support.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"
#include "tools/decoders/star_decoder.h"

#include <memory>
#include <string>
#include <vector>

using namespace quillory;
using namespace quillory::test;
using namespace std::string_literals;

namespace {

// Prints pages through the driver and compares the bytes that leave it with streams built from
// parts. A page with ink is expected as kHeader, a Skip for the blank lines before the ink, a Line
// for an inked line, and kPageEnd. Open configures and opens a job, the tests draw and call
// PrnNewPage, and CloseAndTake closes the job and returns what arrived. Unsent blank lines are a
// count the job carries from page to page, so an expected skip depends on the pages before it. The
// constants use the s suffix because a plain literal would end at its first zero byte.
const std::string kHeader = "\x1B\x1E\x6D\x30" "\x1B\x07\x01\x01" "\x1B\x1E\x43\x30" "\x1B\x2A\x72\x52"
                            "\x1B\x2A\x72\x41" "\x1B\x2A\x72\x51\x31\x00" "\x1B\x2A\x72\x54\x32\x00"
                            "\x1B\x2A\x72\x46\x31\x00" "\x1B\x2A\x72\x45\x31\x00\x00" "\x1B\x2A\x72\x50\x30\x00"
                            "\x00"s;
const std::string kPageEnd = "\x1B\x0C\x04" "\x1B\x2A\x72\x42"s;
const std::u16string kRoll80 = u"80mm x Cont. Feed";
const std::u16string kRoll58 = u"58mm x Cont. Feed";

// The count goes out as decimal text, not as a binary number: Skip(1624) holds the four characters
// 1624 and then two zero bytes. Those zeros need the s suffix, or nothing would be appended.
std::string Skip(int lines) { return "\x1B*rY" + std::to_string(lines) + "\x00\x00"s; }

// "b" nL nH and the line: `first` in byte 0, the rest zero.
std::string Line(int bytes, uint8_t first) {
  // The length is sent low byte first and counts the data alone, so Line(72, 0x80) is 'b', 0x48,
  // 0x00, 0x80 and 71 zeros, 75 bytes in all.
  return "b"s + char(bytes % 256) + char(bytes / 256) + char(first) + std::string(bytes - 1, '\0');
}

class StarDriver : public ::testing::Test {
protected:
  void Configure(const std::u16string& paper = kRoll80, const std::u16string& margin = u"0") {
    WriteLoopbackConfig(u"drv-star-tsp.dll", capture_->port(), paper, margin);
  }
  // Configures on each call because CloseAndTake replaces the capture, and a job opened with the
  // old settings would not reach the new one. A failed open is reported here, but the job is still
  // returned and may be null.
  PrnJob Open(const std::u16string& paper = kRoll80, const std::u16string& margin = u"0") {
    Configure(paper, margin);
    PrnJob job = nullptr;
    EXPECT_EQ(PrnOpenByConfig(&job), PRN_OK);
    return job;
  }
  // The job is closed before the bytes are collected, so the result also covers whatever closing
  // sends. The fresh capture keeps one job's bytes out of the next comparison when a test opens
  // jobs in a loop.
  std::string CloseAndTake(PrnJob job) {
    EXPECT_EQ(PrnClose(job), PRN_OK);
    std::string stream = capture_->WaitForBytes();
    capture_ = std::make_unique<TcpCapture>();
    return stream;
  }
  // The end point of a line is not drawn, so going from x to x + 1 inks exactly one dot. A failed
  // assertion leaves this helper but not the test that called it.
  static void Dot(PrnJob job, int x, int y) { ASSERT_EQ(PrnDrawLine(job, x, y, x + 1, y), PRN_OK); }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  std::unique_ptr<TcpCapture> capture_ = std::make_unique<TcpCapture>();
};

TEST_F(StarDriver, OneDotOnLineThreeOfAFirstPage) {
  PrnJob job = Open();
  Dot(job, 0, 3);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(CloseAndTake(job), kHeader + "\x1B\x2A\x72\x59\x33\x00\x00"s + "\x62\x48\x00\x80"s + std::string(71, '\0') +
                                   "\x1B\x0C\x04\x1B\x2A\x72\x42"s);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(StarDriver, BlankLinesStayPendingAcrossPagesAsOneSkip) {
  PrnJob job = Open();
  EXPECT_EQ(PrnNewPage(job), PRN_OK); // nothing but header and end; 1624 lines pending
  Dot(job, 0, 0);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  Dot(job, 0, 3);
  EXPECT_EQ(PrnNewPage(job), PRN_OK); // 1623 + 3
  Dot(job, 8, 10);
  Dot(job, 8, 11);
  EXPECT_EQ(PrnNewPage(job), PRN_OK); // 1620 + 10, then no skip between adjacent lines
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(CloseAndTake(job), kHeader + kPageEnd +                                   //
                                   kHeader + Skip(1624) + Line(72, 0x80) + kPageEnd + //
                                   kHeader + Skip(1626) + Line(72, 0x80) + kPageEnd + //
                                   kHeader + Skip(1630) + "b\x48\x00\x00\x80"s + std::string(70, '\0') +
                                   "b\x48\x00\x00\x80"s + std::string(70, '\0') + kPageEnd + //
                                   kHeader + kPageEnd);
}

TEST_F(StarDriver, OrientationKeepsThePendingCountAndFiftyEightLandscapeLinesAre49Bytes) {
  PrnJob job = Open(kRoll58);
  int width = 0, height = 0;
  PrnGetPageExtent(job, &width, &height);
  EXPECT_EQ(std::pair(width, height), std::pair(384, 1624));
  EXPECT_EQ(PrnNewPage(job), PRN_OK); // 1624 pending
  ASSERT_EQ(PrnSetOrientation(job, PRN_LANDSCAPE), PRN_OK);
  PrnGetPageExtent(job, &width, &height);
  // Landscape height is the dot count across the paper, 392 here against 384 in portrait, and 392
  // / 8 gives the 49 bytes of a line.
  EXPECT_EQ(std::pair(width, height), std::pair(1600, 392));
  // The bottom-left dot of the picture starts paper line 2.
  Dot(job, 2, 391);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  // The skip adds the 1624 lines left by the portrait page to the two blank lines before this dot.
  // substr(3) drops the 'b' and both length bytes, leaving the 49 data bytes.
  EXPECT_EQ(CloseAndTake(job), kHeader + kPageEnd + kHeader + Skip(1626) + "b\x31\x00"s + Line(49, 0x80).substr(3) +
                                   kPageEnd);
}

// When a name holds several widths, their position does not decide: "80 or 112" takes 112 and "58
// then 82" takes 82. Line bytes follow the portrait width, for example 832 / 8 = 104, while the
// landscape height may be larger than that width.
TEST_F(StarDriver, PaperWidthComesFromTheFirstRollNumberInTheName) {
  struct Case {
    std::u16string paper;
    int portraitWidth, landscapeHeight, lineBytes;
  } cases[] = {
      {kRoll80, 576, 576, 72},         {kRoll58, 384, 392, 48},
      {u"112mm", 832, 832, 104},       {u"Roll 82/80mm", 576, 592, 72}, // "82" before "80"
      {u"80 or 112", 832, 832, 104},   {u"58 then 82", 576, 592, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.paper));
    PrnJob job = Open(c.paper);
    ASSERT_NE(job, nullptr);
    int width = 0, height = 0;
    EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
    EXPECT_EQ(std::pair(width, height), std::pair(c.portraitWidth, 1624));
    Dot(job, 0, 0);
    EXPECT_EQ(PrnNewPage(job), PRN_OK);
    // The turn comes after the page has been sent and nothing more is drawn, so the stream
    // compared below holds just the portrait page.
    ASSERT_EQ(PrnSetOrientation(job, PRN_LANDSCAPE), PRN_OK);
    EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
    EXPECT_EQ(std::pair(width, height), std::pair(1600, c.landscapeHeight));
    EXPECT_EQ(CloseAndTake(job), kHeader + Line(c.lineBytes, 0x80) + kPageEnd);
  }
}

TEST_F(StarDriver, APaperNameWithoutARollWidthFailsTheOpenCleanly) {
  // The digits of a width must stand together, so "8 0mm" does not count as 80, and the 11 in the
  // Letter name does not pass for 112.
  for (const char16_t* paper : {u"", u"Letter (8.5 x 11)", u"8 0mm"}) {
    SCOPED_TRACE(ToUtf8(std::u16string(paper)));
    Configure(paper);
    PrnJob job = reinterpret_cast<PrnJob>(0x1); // overwritten: the driver never answers 3
    EXPECT_EQ(PrnOpenByConfig(&job), PRN_ERR_FAILED);
    EXPECT_EQ(job, nullptr);
  }
  // The capture is not replaced inside the loop, so this count covers all three failed opens.
  EXPECT_EQ(capture_->connectionCount(), 0); // the port was never touched
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(StarDriver, MarginsMoveDrawingRightAndNarrowThePage) {
  struct Case {
    std::u16string margin;
    int offset;
  } cases[] = {{u"0", 0}, {u"0.25", 50}, {u"0.5", 101}, {u"0.75", 152}, {u"1", 203}, {u"1.5", 0}, {u"x", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.margin));
    PrnJob job = Open(kRoll80, c.margin);
    int width = 0, height = 0;
    PrnGetPageExtent(job, &width, &height);
    EXPECT_EQ(width, 576 - c.offset);
    Dot(job, 0, 0);
    // The canvas spans the whole paper width including the margin, so the caller's x of 0 is found
    // at the offset.
    EXPECT_TRUE(SnapshotCanvas(job).Dot(c.offset, 0));
    EXPECT_EQ(PrnNewPage(job), PRN_OK);
    std::string line(72, '\0');
    // For offset 203 this is byte 25 and bit 0x80 >> 3, or 0x10.
    line[c.offset / 8] = char(0x80 >> (c.offset % 8));
    EXPECT_EQ(CloseAndTake(job), kHeader + "b\x48\x00"s + line + kPageEnd);
  }
}

TEST_F(StarDriver, DrawnPagesDecodeToTheCanvasInBothOrientations) {
  for (const std::u16string& paper : {kRoll80, kRoll58, std::u16string(u"112")}) {
    for (int orientation : {PRN_PORTRAIT, PRN_LANDSCAPE}) {
      SCOPED_TRACE(ToUtf8(paper) + (orientation ? " landscape" : " portrait"));
      PrnJob job = Open(paper);
      ASSERT_EQ(PrnSetOrientation(job, orientation), PRN_OK);
      int width = 0, height = 0;
      PrnGetPageExtent(job, &width, &height);
      std::vector<decode::PageImage> expected;
      for (int page = 0; page < 2; ++page) {
        PrnSetFont(job, 10 + 4 * page, u"DejaVu Sans");
        PrnDrawChars(job, page ? u"Total 12.50" : u"Receipt 0042", 12, 40 + 200 * page);
        PrnDrawRectangle(job, 3, 100, width - 3, 180);
        PrnDrawLine(job, 0, 300, width - 1, 360 % height);
        PrnDrawRectangleFrame(job, width / 2, 10, width / 2 + 19, height / 3);
        // The canvas has to be copied before PrnNewPage, which ends the page and leaves the next
        // one to start blank.
        const decode::PageImage canvas = SnapshotCanvas(job);
        // The decoder sees lines in paper order, so a landscape canvas must be turned before the
        // two can be compared dot by dot.
        expected.push_back(orientation == PRN_LANDSCAPE ? TurnOntoPaper(canvas) : canvas);
        EXPECT_EQ(PrnNewPage(job), PRN_OK);
      }
      const std::string stream = CloseAndTake(job);
      // Blank lines at the foot of a page are missing from its own bytes, so the decoder has to be
      // told the page height.
      const decode::DecodeResult decoded = decode::DecodeStarRaster(stream, expected[0].height);
      ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
      ASSERT_EQ(decoded.pages.size(), 2u);
      for (size_t i = 0; i < 2; ++i) EXPECT_EQ(decode::DescribeInkDifference(decoded.pages[i], expected[i]), "") << i;
    }
  }
}

TEST_F(StarDriver, AHungUpPrinterFailsAtTheHeaderAndTheNextPageStillCountsBlankLines) {
  // The printer hangs up after exactly the bytes of one blank page, so the first page succeeds and
  // the second meets a closed connection.
  HangingUpPrinter printer(kHeader.size() + kPageEnd.size());
  WriteLoopbackConfig(u"drv-star-tsp", printer.port(), kRoll80);
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  // Without this wait the second page could start while the connection is still open, and its
  // result would depend on timing.
  ASSERT_TRUE(printer.WaitHungUp());
  EXPECT_EQ(printer.received(), kHeader + kPageEnd);
  Dot(job, 0, 0);
  EXPECT_EQ(PrnNewPage(job), PRN_ERR_PORT);
  // A failed page still clears its drawing, so the ink does not turn up on the following page.
  EXPECT_TRUE(CanvasIsWhite(job));
  EXPECT_EQ(PrnClose(job), PRN_OK);
}

// A serial printer that stops taking data in the middle of a page: the line
// that cannot be written ends the page, the page end is still sent once the
// printer takes data again, and the page reports the failure.
TEST_F(StarDriver, ALineThatCannotBeWrittenFailsThePageAfterItsEnd) {
  PseudoTerminal pty;
  ASSERT_EQ(qySetPlatformSetting("ports", "COM2", pty.devicePath().c_str()), 0);
  // The short timeout makes a blocked write give up after 2 ms instead of holding up the test.
  ASSERT_EQ(qySetPlatformSetting("ports", "write_timeout_ms", "2"), 0);
  WriteTestConfig({.driver = u"drv-star-tsp", .portType = 1, .paper = kRoll80, .portName = u"COM2"});
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  // Nobody reads the line until the lines are given up; then the reader
  // drains it (when the progress display closes, before the page end).
  std::string drained;
  struct Drain {
    PseudoTerminal* pty;
    std::string* out;
  } drain{&pty, &drained};
  QyProgressHook hook{nullptr, nullptr,
                      [](void* user) {
                        auto* d = static_cast<Drain*>(user);
                        *d->out += d->pty->ReadAll(100);
                      },
                      &drain, nullptr};
  qySetProgressHook(&hook);
  // The frame covers the full page, so every line has ink and none can be folded into a skip: 1624
  // lines of 75 bytes make 121800 bytes.
  PrnDrawRectangleFrame(job, 0, 0, 576, 1624); // far more than the line holds
  const int result = PrnNewPage(job);
  // The hook points at locals of this test, so it is removed before they go out of scope.
  qySetProgressHook(nullptr);
  EXPECT_EQ(result, PRN_ERR_PORT);
  drained += pty.ReadAll(100);
  // More than header and page end means some line data got through, while the upper bound below
  // shows that part of the page was given up.
  ASSERT_GT(drained.size(), kHeader.size() + kPageEnd.size());
  EXPECT_EQ(drained.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(drained.substr(drained.size() - kPageEnd.size()), kPageEnd);
  EXPECT_LT(drained.size(), kHeader.size() + 1624 * 75 + kPageEnd.size());
  EXPECT_TRUE(CanvasIsWhite(job));
  EXPECT_EQ(PrnClose(job), PRN_OK);
}

// The entries called directly, as the set-up program and an application that
// opens twice see them.
TEST(StarEntries, DriverInfoCapabilitiesNullJobsAndASecondOpen) {
  DeviceRoot root;
  TcpCapture capture;
  WriteLoopbackConfig(u"drv-star-tsp", capture.port(), kRoll58);
  DriverLibrary library("drv-star-tsp.dll");
  ASSERT_TRUE(library.loaded());
  EXPECT_EQ(ExportedOptionalEntries(library), std::vector<std::string>{});
  auto open = library.Entry<PFN_PrnOpenByConfig>("PrnOpenByConfig");
  auto close = library.Entry<PFN_PrnClose>("PrnClose");
  auto newPage = library.Entry<PFN_PrnNewPage>("PrnNewPage");
  auto write = library.Entry<PFN_PrnWrite>("PrnWrite");
  auto extent = library.Entry<PFN_PrnGetPageExtent>("PrnGetPageExtent");
  auto setFont = library.Entry<PFN_PrnSetFont>("PrnSetFont");
  auto cap = library.Entry<PFN_PrnGetPrintCap>("PrnGetPrintCap");
  auto logo = library.Entry<PFN_PrnDrawLogo>("PrnDrawLogo");
  auto barcode = library.Entry<PFN_PrnDrawBarCode>("PrnDrawBarCode");
  auto stretch = library.Entry<PFN_PrnDrawBitmapStretch>("PrnDrawBitmapStretch");
  auto dc = library.Entry<PFN_PrnGetDeviceContext>("PrnGetDeviceContext");

  const DriverInfo info = ReadDriverInfo(library.Entry<PFN_DrvGetDriverInfo>("DrvGetDriverInfo"));
  EXPECT_EQ(info.result, PRN_OK);
  EXPECT_EQ(info.name, u"StarTSP600 Fidelis");
  EXPECT_EQ(info.version, u"1.0");
  EXPECT_EQ(info.papers, (std::vector<std::u16string>{u"80mm x Cont. Feed", u"58mm x Cont. Feed"}));
  EXPECT_EQ(info.margins, (std::vector<std::u16string>{u"0", u"0.25", u"0.5", u"0.75", u"1"}));
  EXPECT_EQ(info.modes, (std::vector<std::u16string>{u"Standard"}));

  PrnPrintCap record{};
  EXPECT_EQ(cap(nullptr, &record), PRN_OK);
  EXPECT_EQ(ValuesOf(record), (PrintCapValues{.graphical = 1, .rasterPage = 1, .capabilityMask = 7,
                                              .xResolution = 203, .yResolution = 203, .capabilityFlag = 1}));
  EXPECT_EQ(close(nullptr), PRN_ERR_NO_JOB);
  EXPECT_EQ(newPage(nullptr), PRN_ERR_NO_JOB);
  EXPECT_EQ(setFont(nullptr, 10, u"Arial"), PRN_ERR_NO_JOB);
  // Unlike the other job calls here, a write without a job reports success.
  EXPECT_EQ(write(nullptr, reinterpret_cast<const unsigned char*>("x"), 1), PRN_OK);
  int w = 7, h = 7;
  EXPECT_EQ(extent(nullptr, &w, &h), PRN_ERR_NO_JOB);

  // A second open on a handle that holds a job makes a second job with its
  // own connection; the first stays open and is the caller's to close.
  PrnJob first = nullptr;
  ASSERT_EQ(open(&first), PRN_OK);
  PrnJob handle = first;
  ASSERT_EQ(open(&handle), PRN_OK);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(handle, first);
  const unsigned char one[] = {'1'}, two[] = {'2'};
  // Written bytes go to the port as they are, with no page header around them, so the capture
  // holds exactly "1".
  EXPECT_EQ(write(first, one, 1), PRN_OK);
  EXPECT_EQ(close(first), PRN_OK);
  EXPECT_EQ(capture.WaitForBytes(1), "1");
  EXPECT_EQ(write(handle, two, 1), PRN_OK);
  EXPECT_EQ(setFont(handle, 10, u"Arial"), PRN_OK);
  QyLogFont font{};
  ASSERT_EQ(qyGetFontDescription(qyGetSelectedFont(static_cast<QyDC>(dc(handle))), &font), 0);
  // Size 10 selects the font height of 150 tenths, one and a half times the number asked for.
  EXPECT_EQ(font.height, qyFontHeightForTenths(150));
  EXPECT_EQ(logo(handle, 0, 0, 1, 1, u"LOGO"), PRN_ERR_NOT_SUPPORTED);
  int type = 1;
  EXPECT_EQ(barcode(handle, 0, 0, &type, u"123", 50, 1, 2, 1), PRN_ERR_NOT_SUPPORTED);
  // The stretch entry draws the bitmap at its own size, never scaled.
  QyBitmap bitmap = qyCreateBitmap(16, 2, 1, 1);
  ASSERT_NE(bitmap, nullptr);
  qyBitmapRow(bitmap, 0)[0] = 0xFF;
  qyBitmapRow(bitmap, 1)[1] = 0x0F;
  // At x 16 the bitmap starts in canvas byte 2, so its first byte lands in row 4, byte 2, and its
  // last in row 5, byte 3. The requested 64 by 40 has no effect: two rows are inked and byte 4
  // stays empty.
  EXPECT_EQ(stretch(handle, bitmap, 16, 4, 64, 40), PRN_OK);
  qyDeleteBitmap(bitmap);
  const decode::PageImage canvas = SnapshotContext(static_cast<QyDC>(dc(handle)));
  EXPECT_EQ(canvas.InkedRows(), 2);
  EXPECT_EQ(canvas.Row(4)[2], 0xFF);
  EXPECT_EQ(canvas.Row(5)[3], 0x0F);
  EXPECT_EQ(canvas.Row(5)[4], 0x00);
  EXPECT_EQ(close(handle), PRN_OK);
  // The capture gathers both connections into one stream. The bitmap was drawn but no page was
  // ended, so closing adds nothing after the "2".
  EXPECT_EQ(capture.WaitForBytes(2), "12");
  EXPECT_EQ(capture.connectionCount(), 2);
}

} // namespace
