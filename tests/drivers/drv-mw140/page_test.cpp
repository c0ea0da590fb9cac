// Pages on drv-mw140 as the simulated printer receives them: the exact bytes
// of known lines, and drawn pages read back with the independent MW140
// decoder and compared dot for dot with the canvas, as the sheet looks.
#include "platform/settings.h"
#include "tests/drivers/drv-mw140/mw140_fixture.h"
#include "tools/decoders/mw140_decoder.h"

using namespace quillory;
using namespace quillory::test;
using namespace std::string_literals;

namespace {

const std::string kJobStart = "\x1B\x40\x4D\x02"s;

TEST_F(Mw140Test, KnownLinesGoOutByteForByteAndBlankLinesAsZ) {
  PrnJob job = Open();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(PrnNewPage(job), PRN_OK); // a blank page
  // Line 0: the leftmost dot. Line 1: 01 02 03. Line 2: all black. The rows
  // are 104 bytes; only the first 102 are sent.
  CanvasRow(job, 0)[0] = 0x80;
  uint8_t* row = CanvasRow(job, 1);
  row[0] = 0x01, row[1] = 0x02, row[2] = 0x03;
  std::fill(CanvasRow(job, 2), CanvasRow(job, 2) + 102, 0xFF);
  CanvasRow(job, 3)[102] = 0xFF; // padding beyond the 816 dots: not sent
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_TRUE(CanvasIsWhite(job));
  EXPECT_EQ(PrnClose(job), PRN_OK);
  ASSERT_TRUE(printer_.WaitForSheets(2));

  const std::string blankPage = std::string(1160, 'Z') + "\x0C";
  const std::string lines = "\x47\x04\x00\x9C\x00\x00\x01"s +                 //
                            "\x47\x07\x00\x9E\x00\x01\xC0\x40\x00\x80"s +     //
                            "\x47\x02\x00\x9B\xFF"s + std::string(1157, 'Z') + "\x0C";
  EXPECT_EQ(printer_.received(), kJobStart + blankPage + lines);
  EXPECT_EQ(printer_.streamError(), "");
  // Each sheet is followed by 16 waits of 1.1 s while it is printed and fed.
  EXPECT_EQ(feed_.waits(), std::vector<uint32_t>(2 * kWaitsPerSheet, 1100));
}

struct Bitmaps {
  QyBitmap mono = qyCreateBitmap(37, 21, 1, 1);
  QyBitmap colour = qyCreateBitmap(40, 24, 24, 0);
  Bitmaps() {
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 5; ++x) qyBitmapRow(mono, y)[x] = static_cast<uint8_t>(0x13 * (y % 5) + x);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) {
        uint8_t* dot = qyBitmapRow(colour, y) + 3 * x;
        dot[0] = dot[1] = dot[2] = (x + y) % 7 == 0 ? 0 : 0xFF;
      }
  }
  ~Bitmaps() {
    qyDeleteBitmap(mono);
    qyDeleteBitmap(colour);
  }
};

// Text in two faces, lines, rectangles and both kinds of bitmap, reaching
// every edge of a page of the given extent.
void DrawSamplePage(PrnJob job, int width, int height, const Bitmaps& bitmaps, PFN_PrnDrawBitmap driverDrawBitmap) {
  PrnSetFont(job, 8, u"Arial");
  PrnDrawChars(job, u"Quillory on A7 & friends", 10, 12);
  PrnSetFont(job, 12, u"Times New Roman");
  PrnSetFontOptions(job, 1, 1, 1);
  PrnDrawChars(job, u"Bold italic", 30, height / 3);
  PrnDrawLine(job, 0, 0, width, height);
  PrnDrawLine(job, width - 1, 0, width - 1, height);
  PrnDrawRectangle(job, 20, height / 2, width / 2, height / 2 + 120);
  PrnDrawRectangleFrame(job, width - 90, height - 60, width, height);
  PrnDrawBitmap(job, bitmaps.mono, 13, 400);
  driverDrawBitmap(job, bitmaps.colour, 61, 300);
  PrnDrawBitmapStretch(job, bitmaps.mono, 200, 100, 500, 500); // drawn at its own size
}

TEST_F(Mw140Test, DrawnPagesComeBackDotForDotOnEveryPaper) {
  Bitmaps bitmaps;
  auto driverDrawBitmap = DriverEntry<PFN_PrnDrawBitmap>("PrnDrawBitmap");
  ASSERT_NE(driverDrawBitmap, nullptr);
  const std::u16string papers[] = {u"A7 (74mm x 105mm)", u"A4 to A7 reduction", u"A4 to A7 reduction(2 page)"};
  size_t sheets = 0;
  for (const std::u16string& paper : papers) {
    for (const char16_t* margin : {u"0", u"0.5"}) {
      SCOPED_TRACE(ToUtf8(paper) + " margin " + ToUtf8(margin));
      const bool twoPage = paper.ends_with(u"(2 page)");
      PrnJob job = Open(paper, margin);
      ASSERT_NE(job, nullptr);
      int width = 0, height = 0;
      PrnGetPageExtent(job, &width, &height);
      DrawSamplePage(job, width, height, bitmaps, driverDrawBitmap);
      const decode::PageImage picture = SnapshotCanvas(job);
      ASSERT_GT(picture.InkedRows(), 300);
      ASSERT_EQ(PrnNewPage(job), PRN_OK);
      ASSERT_EQ(PrnClose(job), PRN_OK);
      ASSERT_TRUE(printer_.WaitForSheets(++sheets));
      const decode::PageImage sheet = printer_.sheets().back();
      EXPECT_EQ(std::pair(sheet.width, sheet.height), std::pair(816, 1160));
      // The two-page canvas is turned a quarter turn clockwise onto the sheet.
      const decode::PageImage expected = twoPage ? TurnOntoPaper(picture) : picture;
      EXPECT_EQ(decode::DescribeInkDifference(sheet, expected), "");
    }
  }
  EXPECT_EQ(printer_.streamError(), "");
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(Mw140Test, TheMarginLeavesTheSheetsLeftEdgeBlankAndEveryDotOfThePageArrives) {
  struct Case {
    const char16_t* paper;
    const char16_t* margin;
    // The page's top-left and bottom-right dots, and where they land on the sheet.
    std::pair<int, int> topLeft, bottomRight;
  } cases[] = {
      {u"A7 (74mm x 105mm)", u"0.5", {150, 0}, {815, 1159}},
      {u"A4 to A7 reduction", u"1", {102, 0}, {815, 1159}},
      // Turned: the page's top row runs down the sheet's right edge, its
      // bottom row lies the margin's width from the sheet's left edge.
      {u"A4 to A7 reduction(2 page)", u"1", {815, 0}, {144, 1159}},
      {u"A4 to A7 reduction(2 page)", u"0", {815, 0}, {0, 1159}},
  };
  size_t sheets = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.paper) + " margin " + ToUtf8(c.margin));
    PrnJob job = Open(c.paper, c.margin);
    ASSERT_NE(job, nullptr);
    int width = 0, height = 0;
    PrnGetPageExtent(job, &width, &height);
    PrnDrawLine(job, 0, 0, 1, 0);
    PrnDrawLine(job, width - 1, height - 1, width, height - 1);
    ASSERT_EQ(PrnNewPage(job), PRN_OK);
    ASSERT_EQ(PrnClose(job), PRN_OK);
    ASSERT_TRUE(printer_.WaitForSheets(++sheets));
    decode::PageImage expected;
    decode::PageImage::Make(816, 1160, &expected);
    expected.SetDot(c.topLeft.first, c.topLeft.second);
    expected.SetDot(c.bottomRight.first, c.bottomRight.second);
    EXPECT_EQ(decode::DescribeInkDifference(printer_.sheets().back(), expected), "");
  }
}

TEST_F(Mw140Test, APrinterThatStopsTakingDataFailsThePageWhichIsStillCleared) {
  PrnJob job = Open();
  ASSERT_NE(job, nullptr);
  // A page of noise needs many writes; the printer goes away before it.
  for (int y = 0; y < 1160; ++y)
    for (int x = 0; x < 102; ++x) CanvasRow(job, y)[x] = static_cast<uint8_t>((x * 37 + y * 11) | 0x11);
  printer_.Stop();
  SleepRecorder sleeps; // no sheet will come: do not wait for one
  const int result = PrnNewPage(job);
  EXPECT_NE(result, PRN_OK);
  EXPECT_EQ(result, PRN_ERR_PORT); // the port failure, as the driver contract names it
  EXPECT_TRUE(CanvasIsWhite(job));
  EXPECT_EQ(sleeps.sleeps(), std::vector<uint32_t>(kWaitsPerSheet, 1100));
  PrnClose(job);
  EXPECT_EQ(printer_.sheets().size(), 0u);
}

TEST_F(Mw140Test, PrintsOverASerialLineToo) {
  sim::BrotherSimulator serialPrinter;
  ASSERT_TRUE(serialPrinter.StartPseudoTerminal());
  // Port type 0 is the printer on COM3 at 57600 baud.
  ASSERT_EQ(qySetPlatformSetting("ports", "COM3", serialPrinter.devicePath().c_str()), 0);
  WriteTestConfig({.driver = u"drv-mw140", .portType = 0, .paper = u"A7 (74mm x 105mm)"});
  SleepRecorder sleeps;
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  PrnDrawRectangleFrame(job, 100, 100, 300, 200);
  const decode::PageImage picture = SnapshotCanvas(job);
  ASSERT_EQ(PrnNewPage(job), PRN_OK);
  ASSERT_EQ(PrnClose(job), PRN_OK);
  ASSERT_TRUE(serialPrinter.WaitForSheets(1));
  EXPECT_EQ(decode::DescribeInkDifference(serialPrinter.sheets()[0], picture), "");
  EXPECT_EQ(serialPrinter.initialisations(), 1);
  EXPECT_EQ(serialPrinter.streamError(), "");
}

} // namespace
