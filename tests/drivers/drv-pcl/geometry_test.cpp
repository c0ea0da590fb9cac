// Paper table and margins: the canvas each paper gives in both orientations.
#include "drivers/drv-pcl/pcl_paper.h"
#include "platform/text.h"
#include "tests/drivers/drv-pcl/paper_table.h"

#include <gtest/gtest.h>

using namespace quillory;

namespace {

// Builds each canvas from the inches and resolution that GeometryFor returns, then checks the
// bitmap as drawn and the lines as sent. The creation is asserted because the fields read after it
// mean nothing if it failed.
TEST(PclGeometry, EveryPaperBuildsItsCanvasInBothOrientations) {
  for (const auto& paper : test::kPclPapers) {
    const std::string name = ToUtf8(paper.name);
    RasterCanvas portrait;
    PageGeometry g = pcl::GeometryFor(paper.name, u"0", 0);
    ASSERT_EQ(portrait.CreateFromInches(g.widthInches, g.heightInches, g.resolution, 0), 0) << name;
    EXPECT_EQ(portrait.rowStride, paper.portraitRowBytes) << name;
    EXPECT_EQ(portrait.bitmapWidth, paper.portraitDots) << name;
    EXPECT_EQ(portrait.bitmapHeight, paper.portraitLines) << name;
    EXPECT_EQ(portrait.LineBytes(), paper.portraitRowBytes) << name;
    EXPECT_EQ(portrait.LineDots(), paper.portraitDots) << name;
    EXPECT_EQ(portrait.LineCount(), paper.portraitLines) << name;

    RasterCanvas landscape;
    g = pcl::GeometryFor(paper.name, u"0", 1);
    ASSERT_EQ(landscape.CreateFromInches(g.widthInches, g.heightInches, g.resolution, 1), 0) << name;
    EXPECT_EQ(landscape.bitmapWidth, paper.landscapeDots) << name;
    EXPECT_EQ(landscape.bitmapHeight, paper.landscapeLines) << name;
    // In landscape a sent line runs down the drawn picture, so the sides change places: Franklin
    // Classic is drawn 2304 wide and 1496 high and goes out as 2304 lines of 1496 dots, 187 bytes
    // each.
    EXPECT_EQ(landscape.LineBytes(), paper.landscapeLineBytes) << name;
    EXPECT_EQ(landscape.LineDots(), paper.landscapeLineDots) << name;
    EXPECT_EQ(landscape.LineCount(), paper.landscapeLineCount) << name;
    EXPECT_EQ(g.resolution, 300);
  }
}

// The offset comes from an exact match of the text, not from its numeric value: "1" gives 300
// dots, while "1.0" and " 1" give 0. GeometryFor has to pass on the same offset in landscape.
TEST(PclGeometry, MarginChoicesGiveTheirOffsetAndAnythingElseNone) {
  struct Case {
    std::u16string margin;
    int dots;
  } cases[] = {{u"0", 0},      {u"0.25", 75},  {u"0.5", 150},  {u"0.75", 225}, {u"1", 300},  {u"1.25", 375},
               {u"1.5", 450},  {u"1.75", 525}, {u"2", 600},    {u"3", 0},      {u"1.0", 0},  {u" 1", 0},
               {u"", 0},       {u"0.250", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(pcl::LeftOffsetDots(c.margin), c.dots) << ToUtf8(c.margin);
    EXPECT_EQ(pcl::GeometryFor(u"Executive", c.margin, 1).leftOffset, c.dots) << ToUtf8(c.margin);
  }
}

} // namespace
