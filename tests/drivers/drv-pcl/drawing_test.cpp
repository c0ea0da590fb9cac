// What the drawing and measuring entries of drv-pcl put on the page, seen
// through the print manager: page extents, margins, text and bitmaps.
#include "platform/text.h"
#include "tests/drivers/drv-pcl/paper_table.h"
#include "tests/drivers/drv-pcl/pcl_fixture.h"

using namespace quillory;
using namespace quillory::test;

namespace {

// Tests the half-open area from left to right - 1 and top to bottom - 1, stopping at the first
// inked dot. An area with no width or height holds no ink, so a check that expects true fails if
// its bounds collapse.
bool AnyInk(const decode::PageImage& page, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (page.Dot(x, y)) return true;
  return false;
}

TEST_F(PclTest, PageExtentFollowsPaperOrientationAndMargin) {
  for (const auto& paper : kPclPapers) {
    ConfigureFile(paper.name);
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
    int width = 0, height = 0;
    EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
    EXPECT_EQ(width, paper.portraitDots) << ToUtf8(paper.name);
    EXPECT_EQ(height, paper.portraitLines) << ToUtf8(paper.name);
    EXPECT_EQ(PrnSetOrientation(job, 1), PRN_OK);
    EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
    EXPECT_EQ(width, paper.landscapeDots) << ToUtf8(paper.name);
    EXPECT_EQ(height, paper.landscapeLines) << ToUtf8(paper.name);
    EXPECT_EQ(PrnClose(job), PRN_OK);
  }
  // Expected widths are the full 2400 or 3040 dots less the margin at 300 dpi: 1.5 inches take 450
  // dots, leaving 1950 and 2590. The text 2.5 is expected to act like no margin, so both widths
  // stay full.
  struct Margin {
    std::u16string text;
    int portraitWidth, landscapeWidth;
  } margins[] = {{u"0", 2400, 3040},     {u"0.25", 2325, 2965}, {u"1.5", 1950, 2590},
                 {u"2", 1800, 2440},     {u"2.5", 2400, 3040}};
  for (const auto& m : margins) {
    ConfigureFile(u"Letter (8.5 x 11)", m.text);
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
    int width = 0, height = 0;
    PrnGetPageExtent(job, &width, &height);
    EXPECT_EQ(width, m.portraitWidth) << ToUtf8(m.text);
    // The margin is read again when the canvas is rebuilt.
    ConfigureFile(u"Letter (8.5 x 11)", u"0");
    // The configuration now says 0 although the job was opened with m.text. A full 3040 here shows
    // that the turn picked up the rewritten value; with 1.5 still in force the width would be
    // 2590.
    PrnSetOrientation(job, 1);
    PrnGetPageExtent(job, &width, &height);
    EXPECT_EQ(width, 3040) << ToUtf8(m.text);
    ConfigureFile(u"Letter (8.5 x 11)", m.text);
    // The job is already in orientation 1, so it goes to 0 and back: that gives a real change of
    // orientation after the margin was rewritten, however a repeated value is treated.
    PrnSetOrientation(job, 0);
    PrnSetOrientation(job, 1);
    PrnGetPageExtent(job, &width, &height);
    EXPECT_EQ(width, m.landscapeWidth) << ToUtf8(m.text);
    PrnClose(job);
  }
}

TEST_F(PclTest, AMarginMovesEveryDrawingRight) {
  ConfigureFile(u"Letter (8.5 x 11)", u"1.5");
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  QyBitmap colour = qyCreateBitmap(4, 4, 24, 1); // black: all bytes 0
  ASSERT_NE(colour, nullptr);
  // Right and bottom are left out: 0 to 8 inks dots 0 to 7, which the margin of 1.5 x 300 = 450
  // dots moves to 450 to 457. Dot 458 has to stay blank.
  PrnDrawRectangleFrame(job, 0, 0, 8, 8);
  PrnDrawLine(job, 0, 20, 10, 20);
  PrnDrawRectangle(job, 0, 30, 10, 40);
  ASSERT_NE(DriverEntry<PFN_PrnDrawBitmap>("PrnDrawBitmap"), nullptr);
  // The driver's own entry gets the 24-bit bitmap as it is and can place it at any dot. One-bit
  // copies land on whole bytes, and 450 is not a multiple of 8, so the edges checked at 450 and
  // 453 need the colour path.
  DriverEntry<PFN_PrnDrawBitmap>("PrnDrawBitmap")(job, colour, 0, 50);
  PrnSetFont(job, 10, u"Courier New");
  PrnDrawChars(job, u"M", 0, 60);
  // Taken while the job still holds its canvas; the checks after PrnClose work on this picture
  // alone.
  const decode::PageImage page = SnapshotCanvas(job);
  PrnClose(job);
  qyDeleteBitmap(colour);
  EXPECT_FALSE(AnyInk(page, 0, 0, 450, page.height)) << "something was drawn left of the margin";
  EXPECT_TRUE(page.Dot(450, 0) && page.Dot(457, 7) && !page.Dot(458, 0));
  EXPECT_TRUE(page.Dot(450, 20) && page.Dot(459, 20) && !page.Dot(460, 20));
  EXPECT_TRUE(page.Dot(450, 35) && page.Dot(459, 35));
  EXPECT_TRUE(page.Dot(450, 50) && page.Dot(453, 53) && !page.Dot(454, 50));
  EXPECT_TRUE(AnyInk(page, 450, 60, 500, 120));
}

TEST_F(PclTest, TextDrawsWithAnyFaceAndItalicMeasuresWider) {
  ConfigureFile();
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  // This one handle serves every measurement below, so a font set through the job has to show up
  // in the same context.
  QyDC dc = static_cast<QyDC>(PrnGetDeviceContext(job));
  ASSERT_NE(dc, nullptr);

  // Options before any font change nothing: same measures, same dots.
  int heightBefore = 0, widthBefore = 0, heightAfter = 0, widthAfter = 0;
  PrnGetCharHeight(job, &heightBefore);
  PrnGetCharsWidth(job, u"Sample", 6, &widthBefore);
  EXPECT_EQ(PrnSetFontOptions(job, 1, 1, 1), PRN_OK);
  PrnGetCharHeight(job, &heightAfter);
  PrnGetCharsWidth(job, u"Sample", 6, &widthAfter);
  EXPECT_EQ(heightAfter, heightBefore);
  EXPECT_EQ(widthAfter, widthBefore);
  EXPECT_GT(widthAfter, 0);

  // A face nothing matches still draws.
  EXPECT_EQ(PrnSetFont(job, 12, u"No Such Face Quillory"), PRN_OK);
  EXPECT_EQ(PrnDrawChars(job, u"Fallback", 100, 100), PRN_OK);
  int height = 0;
  PrnGetCharHeight(job, &height);
  EXPECT_GT(height, 30); // 12 points at 300 dpi are 50 dots
  EXPECT_TRUE(AnyInk(SnapshotCanvas(job), 100, 100, 1000, 100 + height));

  int none = -1;
  // Starting from -1 tells a written 0 apart from an output that was left alone.
  PrnGetCharsWidth(job, u"Hello", 0, &none);
  EXPECT_EQ(none, 0);

  // Italic reports 6 dots more than the extent of the same font; a fixed
  // pitch face keeps its advances in italic, so that is 6 more than upright.
  for (const char16_t* face : {u"Arial", u"Courier New"}) {
    // On the second face italic is still on from the first, so PrnSetFont has to drop the options
    // again; otherwise upright would come out 6 dots above the plain extent.
    EXPECT_EQ(PrnSetFont(job, 10, face), PRN_OK);
    int upright = 0, italic = 0;
    int32_t extentWidth = 0, extentHeight = 0;
    // The count of 100 runs past the 11 characters. The result must equal the extent of the whole
    // string, so measuring has to stop at its end.
    PrnGetCharsWidth(job, u"Hello world", 100, &upright);
    ASSERT_EQ(qyGetTextExtent(dc, u"Hello world", -1, &extentWidth, &extentHeight), 0);
    EXPECT_EQ(upright, extentWidth);
    EXPECT_EQ(PrnSetFontOptions(job, 1, 0, 0), PRN_OK);
    PrnGetCharsWidth(job, u"Hello world", 100, &italic);
    ASSERT_EQ(qyGetTextExtent(dc, u"Hello world", -1, &extentWidth, &extentHeight), 0);
    EXPECT_EQ(italic, extentWidth + 6);
    int zero = -1; // no characters measure nothing, italic or not
    PrnGetCharsWidth(job, u"Hello", 0, &zero);
    EXPECT_EQ(zero, 0);
    if (std::u16string_view(face) == u"Courier New") {
      EXPECT_EQ(italic, upright + 6);
    }
  }
  PrnClose(job);
}

TEST_F(PclTest, StretchClipsAndNeverScales) {
  ConfigureFile();
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  QyBitmap colour = qyCreateBitmap(20, 10, 24, 1); // all black
  QyBitmap mono = qyCreateBitmap(24, 3, 1, 1);
  ASSERT_TRUE(colour && mono);
  // Only the middle byte of each 3-byte row is inked, with an uneven pattern, so a shift by single
  // bits would show in the check of row 401.
  for (int y = 0; y < 3; ++y) qyBitmapRow(mono, y)[1] = 0x5A;

  // The driver's own entries: the print manager scales instead.
  auto draw = DriverEntry<PFN_PrnDrawBitmap>("PrnDrawBitmap");
  auto stretch = DriverEntry<PFN_PrnDrawBitmapStretch>("PrnDrawBitmapStretch");
  ASSERT_TRUE(draw && stretch);
  // Each drawn in its own band of 100 rows.
  EXPECT_EQ(draw(job, colour, 0, 0), PRN_OK);
  // A target size of 0 by 0 stands for the bitmap's own size, hence the comparison with the plain
  // draw in band 0.
  EXPECT_EQ(stretch(job, colour, 0, 100, 0, 0), PRN_OK);
  EXPECT_EQ(stretch(job, colour, 0, 200, 400, 300), PRN_OK); // larger: nothing added
  EXPECT_EQ(stretch(job, colour, 0, 300, 7, 4), PRN_OK);     // smaller: clipped
  EXPECT_EQ(draw(job, mono, 13, 400), PRN_OK);
  EXPECT_EQ(stretch(job, mono, 13, 500, 0, 0), PRN_OK);
  const decode::PageImage page = SnapshotCanvas(job);
  PrnClose(job);
  qyDeleteBitmap(colour);
  qyDeleteBitmap(mono);

  // Compares 100 whole rows as raw bytes, so ink beside or below the bitmap counts as a difference
  // too, not just the dots under it.
  auto band = [&](int top) {
    std::string rows;
    for (int y = top; y < top + 100; ++y) rows.append(reinterpret_cast<const char*>(page.Row(y)), page.rowBytes);
    return rows;
  };
  EXPECT_EQ(band(100), band(0));
  EXPECT_EQ(band(200), band(0));
  EXPECT_EQ(band(500), band(400));
  EXPECT_TRUE(page.Dot(19, 9) && !page.Dot(20, 9) && !page.Dot(19, 10));
  // Clipping the 20 by 10 bitmap to 7 by 4 at row 300 leaves dots 0 to 6 on rows 300 to 303.
  EXPECT_TRUE(page.Dot(6, 303) && !page.Dot(7, 303) && !page.Dot(6, 304));
  EXPECT_EQ(page.Row(401)[2], 0x5A); // byte column 1 of the bitmap at byte column 1 + 1
}

} // namespace
