// A drawn page sent over TCP through the real port library, read back with
// the independent PCL decoder and compared dot for dot with the canvas.
#include "tests/drivers/drv-pcl/pcl_fixture.h"
#include "tools/decoders/pcl_decoder.h"

using namespace quillory;
using namespace quillory::test;

namespace {

struct Bitmaps {
  QyBitmap mono = nullptr;
  QyBitmap colour = nullptr;
  Bitmaps() {
    mono = qyCreateBitmap(37, 21, 1, 1);
    colour = qyCreateBitmap(50, 30, 24, 0); // bottom-up, as decoded images often are
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 5; ++x) qyBitmapRow(mono, y)[x] = static_cast<uint8_t>(0x11 * (y % 7) + x);
    // White everywhere but a red diagonal band and a grey block.
    for (int y = 0; y < 30; ++y) {
      uint8_t* row = qyBitmapRow(colour, y);
      for (int x = 0; x < 50; ++x) {
        uint8_t* dot = row + 3 * x;
        dot[0] = dot[1] = dot[2] = 0xFF;
        if (x - y >= 0 && x - y < 6) dot[0] = dot[1] = 0; // red
        if (x >= 40 && y >= 20) dot[0] = dot[1] = dot[2] = 0x80;
      }
    }
  }
  ~Bitmaps() {
    qyDeleteBitmap(mono);
    qyDeleteBitmap(colour);
  }
};

// driverDrawBitmap: the driver's own entry, so the colour bitmap reaches the
// canvas as it is (the print manager would turn it into a one-bit copy).
void DrawSamplePage(PrnJob job, const Bitmaps& bitmaps, PFN_PrnDrawBitmap driverDrawBitmap) {
  PrnSetFont(job, 10, u"Arial");
  PrnDrawChars(job, u"Quillory prints & measures", 40, 30);
  PrnSetFont(job, 16, u"Times New Roman");
  PrnSetFontOptions(job, 1, 1, 1);
  PrnDrawChars(job, u"Bold italic underlined", 60, 200);
  PrnDrawLine(job, 0, 400, 1999, 1100);
  PrnDrawLine(job, 500, 1500, 500, 1200);
  PrnDrawRectangle(job, 300, 600, 900, 900);
  PrnDrawRectangleFrame(job, 1000, 600, 1333, 777);
  PrnDrawBitmap(job, bitmaps.mono, 13, 1300);
  driverDrawBitmap(job, bitmaps.colour, 13, 1400);
  PrnDrawBitmap(job, bitmaps.colour, 13, 1500); // through the manager: one bit, whole bytes
  PrnDrawRectangleFrame(job, 1800, 2300, 2400, 2400); // reaches the right and bottom edges
}

TEST_F(PclTest, DrawnPagesComeBackDotForDotInBothOrientations) {
  Bitmaps bitmaps;
  ASSERT_TRUE(bitmaps.mono && bitmaps.colour);
  auto driverDrawBitmap = DriverEntry<PFN_PrnDrawBitmap>("PrnDrawBitmap");
  ASSERT_NE(driverDrawBitmap, nullptr);
  for (int orientation : {0, 1}) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    TcpCapture capture;
    ConfigureTcp(capture);
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
    ASSERT_EQ(PrnSetOrientation(job, orientation), PRN_OK);
    DrawSamplePage(job, bitmaps, driverDrawBitmap);
    const decode::PageImage picture = SnapshotCanvas(job);
    ASSERT_GT(picture.InkedRows(), 900);
    // The one-bit bitmap lands on byte column 1 (dot 8), copied unchanged.
    EXPECT_EQ(picture.Row(1300 + 3)[1], qyBitmapRow(bitmaps.mono, 3)[0]);
    // The colour bitmap is ORed in at dot 13; its white dots leave the page as it was.
    EXPECT_TRUE(picture.Dot(13 + 5, 1400 + 3));
    EXPECT_FALSE(picture.Dot(13 + 12, 1400 + 3));
    EXPECT_TRUE(picture.Dot(8 + 5, 1500 + 3)); // the manager's one-bit copy at dot 8

    ASSERT_EQ(PrnNewPage(job), PRN_OK);
    ASSERT_EQ(PrnClose(job), PRN_OK);
    std::string stream = capture.WaitForBytes();

    ASSERT_EQ(stream.substr(0, 2), "\x1B*");
    auto decoded = decode::DecodePcl(stream.substr(2));
    ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
    ASSERT_EQ(decoded.pages.size(), 1u);
    const decode::PageImage& page = decoded.pages[0];
    EXPECT_EQ(page.dpi, 300);
    const decode::PageImage expected = orientation == 1 ? TurnOntoPaper(picture) : picture;
    EXPECT_EQ(page.width, expected.width);
    EXPECT_EQ(page.height, expected.height);
    EXPECT_EQ(decode::DescribeInkDifference(page, expected), "");
  }
}

} // namespace
