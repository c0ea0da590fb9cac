// The Canon paper table: the canvas every paper gives in both orientations,
// and the margins.
#include "drivers/drv-canon/canon_paper.h"
#include "platform/text.h"

#include <gtest/gtest.h>

using namespace quillory;

namespace {

// The expected sizes of one paper. The last three numbers describe the lines as they are sent: in
// landscape the canvas is turned, so its rows become the dots of a line and its columns the number
// of lines.
struct CanonPaper {
  std::u16string name;
  int portraitRowBytes, portraitDots, portraitLines;
  int landscapeDots, landscapeLines;
  int landscapeLineBytes, landscapeLineDots, landscapeLineCount;
};

// Canvas widths are whole groups of 32 dots, heights are not. Franklin Classic shows it: turned,
// its 2280 lines become a width of 285 bytes, cut to 284, or 2272 dots, while the height 1464
// stays and gives lines of 183 bytes. Two of the envelopes share the numbers of Letter.
const CanonPaper kPapers[] = {
    {u"Letter (8.5 x 11)", 296, 2368, 3024, 3008, 2368, 296, 2368, 3008},
    {u"Franklin Monarch (8.5 x 11)", 296, 2368, 3024, 3008, 2368, 296, 2368, 3008},
    {u"Franklin Classic (5.5 x 8.5)", 180, 1440, 2280, 2272, 1464, 183, 1464, 2272},
    {u"Franklin Compact (4.25 x 6.75)", 136, 1088, 1752, 1728, 1088, 136, 1088, 1728},
    {u"Franklin Pocket (3.5 x 6)", 108, 864, 1528, 1504, 864, 108, 864, 1504},
    {u"Legal (8.5 x 14)", 296, 2368, 3928, 3904, 2368, 296, 2368, 3904},
    {u"Executive", 248, 1984, 2880, 2880, 1992, 249, 1992, 2880},
    {u"A4 (210mm x 297mm)", 284, 2272, 3232, 3232, 2288, 286, 2288, 3232},
    {u"A5 (148mm x 220mm)", 196, 1568, 2208, 2208, 1568, 196, 1568, 2208},
    {u"A6 (105mm x 148mm)", 132, 1056, 1472, 1472, 1056, 132, 1056, 1472},
    {u"Envelope #10", 132, 1056, 2576, 2560, 1056, 132, 1056, 2560},
    {u"Envelope DL", 296, 2368, 3024, 3008, 2368, 296, 2368, 3008},
    {u"Envelope C5", 296, 2368, 3024, 3008, 2368, 296, 2368, 3008},
    {u"Envelope Monarch", 120, 960, 1976, 1952, 976, 122, 976, 1952},
    // Names that are not offered (matching is exact) print as Letter.
    {u"Tabloid", 296, 2368, 3024, 3008, 2368, 296, 2368, 3008},
    {u"", 296, 2368, 3024, 3008, 2368, 296, 2368, 3008},
};

TEST(CanonGeometry, EveryPaperBuildsItsCanvasInBothOrientations) {
  for (const CanonPaper& paper : kPapers) {
    SCOPED_TRACE(ToUtf8(paper.name));
    // The margin does not enter the canvas size, as CreateFromInches is given only the inches, the
    // resolution and the orientation.
    const PageGeometry g = canon::GeometryFor(paper.name, u"0");
    EXPECT_EQ(g.resolution, 300);
    RasterCanvas portrait;
    ASSERT_EQ(portrait.CreateFromInches(g.widthInches, g.heightInches, g.resolution, 0), 0);
    EXPECT_EQ(portrait.rowStride, paper.portraitRowBytes);
    EXPECT_EQ(portrait.bitmapWidth, paper.portraitDots);
    EXPECT_EQ(portrait.bitmapHeight, paper.portraitLines);
    // In portrait a sent line is simply a canvas row, so its length equals the row stride.
    EXPECT_EQ(portrait.LineBytes(), paper.portraitRowBytes);
    EXPECT_EQ(portrait.LineCount(), paper.portraitLines);

    RasterCanvas landscape;
    ASSERT_EQ(landscape.CreateFromInches(g.widthInches, g.heightInches, g.resolution, 1), 0);
    EXPECT_EQ(landscape.bitmapWidth, paper.landscapeDots);
    EXPECT_EQ(landscape.bitmapHeight, paper.landscapeLines);
    // Here the length comes from the canvas height, not the stride: for Envelope Monarch 976 rows
    // give 122 bytes.
    EXPECT_EQ(landscape.LineBytes(), paper.landscapeLineBytes);
    EXPECT_EQ(landscape.LineDots(), paper.landscapeLineDots);
    EXPECT_EQ(landscape.LineCount(), paper.landscapeLineCount);
  }
}

// The offset is the margin in inches times 300, so 0.25 gives 75 dots. The text must match a
// choice exactly: "1" gives 300, but "1.0" gives 0, as do "2.25" and an empty text.
TEST(CanonGeometry, MarginChoicesInQuarterInchesAndAnythingElseNone) {
  struct Case {
    std::u16string margin;
    int dots;
  } cases[] = {{u"0", 0},     {u"0.25", 75},  {u"0.5", 150}, {u"0.75", 225}, {u"1", 300}, {u"1.25", 375},
               {u"1.5", 450}, {u"1.75", 525}, {u"2", 600},   {u"2.25", 0},    {u"", 0},   {u"1.0", 0}};
  for (const Case& c : cases) EXPECT_EQ(canon::GeometryFor(u"A4 (210mm x 297mm)", c.margin).leftOffset, c.dots) << ToUtf8(c.margin);
}

} // namespace
