// drv-mw140's entries: what it tells the set-up program and callers about
// its papers, page extents, resolutions and fonts.
#include "drivers/common/raster_canvas.h"
#include "platform/text.h"
#include "tests/drivers/drv-mw140/mw140_fixture.h"

using namespace quillory;
using namespace quillory::test;

namespace {

// Checks drv-mw140 against its configured paper and margin, partly through entries fetched from
// the driver library and partly through Prn calls on an open job. The configuration carries both
// settings, so it is written before each resolution query or open. The paper names here must match
// the driver's spelling exactly, because an unknown name falls back to the A7 sheet.
constexpr const char16_t* kA7 = u"A7 (74mm x 105mm)";
constexpr const char16_t* kReduced = u"A4 to A7 reduction";
constexpr const char16_t* kTwoPage = u"A4 to A7 reduction(2 page)";

TEST_F(Mw140Test, DriverInformationCapabilitiesAndUnsupportedEntries) {
  const DriverInfo info = ReadDriverInfo(DriverEntry<PFN_DrvGetDriverInfo>("DrvGetDriverInfo"));
  EXPECT_EQ(info.result, 0);
  EXPECT_EQ(info.name, u"Brother MW140");
  EXPECT_EQ(info.version, u"1.0");
  EXPECT_EQ(info.papers, (std::vector<std::u16string>{kA7, kReduced, kTwoPage}));
  EXPECT_EQ(info.margins, (std::vector<std::u16string>{u"0", u"0.25", u"0.5", u"0.75", u"1"}));
  EXPECT_EQ(info.modes, std::vector<std::u16string>{u"Standard"});
  DriverLibrary library("drv-mw140.dll");
  EXPECT_TRUE(ExportedOptionalEntries(library).empty());

  // The resolution follows the configured paper, with or without a job; a
  // paper the driver does not offer prints as the A7 sheet at 300 dpi.
  auto getCap = DriverEntry<PFN_PrnGetPrintCap>("PrnGetPrintCap");
  ASSERT_NE(getCap, nullptr);
  for (auto [paper, dpi] : {std::pair{kA7, 300u}, {kReduced, 102u}, {kTwoPage, 144u}, {u"Letter (8.5 x 11)", 300u}}) {
    SCOPED_TRACE(ToUtf8(paper));
    Configure(paper);
    PrnPrintCap cap{};
    EXPECT_EQ(getCap(nullptr, &cap), PRN_OK);
    EXPECT_EQ(ValuesOf(cap), (PrintCapValues{1, 1, 7, dpi, dpi, 1}));
  }

  // Open() writes the configuration again with its defaults, A7 and margin 0, replacing the paper
  // the loop left behind.
  PrnJob job = Open();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(PrnSetOrientation(job, PRN_LANDSCAPE), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetOrientation(job, PRN_PORTRAIT), PRN_ERR_NOT_SUPPORTED);
  const int type = 1;
  EXPECT_EQ(PrnDrawBarCode(job, 0, 0, &type, u"123", 50, 2, 4, 1), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawLogo(job, 0, 0, 1, 1, u"LOGO"), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  // Both entries are called in the driver library itself with no job: closing reports the missing
  // job, while PrnNewPage without one succeeds.
  EXPECT_EQ(DriverEntry<PFN_PrnClose>("PrnClose")(nullptr), PRN_ERR_NO_JOB);
  EXPECT_EQ(DriverEntry<PFN_PrnNewPage>("PrnNewPage")(nullptr), PRN_OK);
}

// The margin times the paper's dpi, rounded down, comes off the page extent: 0.25 on the reduced
// sheet is 0.25 * 102 = 25.5, so the width is 816 - 25 = 791. On the two-page paper it comes off
// the height instead: 816 - 0.25 * 144 = 780. The canvas keeps its full size whatever the margin.
TEST_F(Mw140Test, PageExtentAndCanvasForEveryPaperAndMargin) {
  struct Case {
    const char16_t* paper;
    const char16_t* margin;
    int width, height;
    int canvasWidth, canvasHeight;
  } cases[] = {
      {kA7, u"0", 816, 1160, 816, 1160},          {kA7, u"0.25", 741, 1160, 816, 1160},
      {kA7, u"0.5", 666, 1160, 816, 1160},        {kA7, u"0.75", 591, 1160, 816, 1160},
      {kA7, u"1", 516, 1160, 816, 1160},          {kA7, u"2", 816, 1160, 816, 1160}, // not offered: no margin
      {kReduced, u"0.25", 791, 1160, 816, 1160},  {kReduced, u"0.5", 765, 1160, 816, 1160},
      {kReduced, u"1", 714, 1160, 816, 1160},     {kTwoPage, u"0", 1160, 816, 1160, 816},
      {kTwoPage, u"0.25", 1160, 780, 1160, 816},  {kTwoPage, u"0.75", 1160, 708, 1160, 816},
      {kTwoPage, u"1", 1160, 672, 1160, 816},     {u"", u"0.5", 666, 1160, 816, 1160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.paper) + " margin " + ToUtf8(c.margin));
    PrnJob job = Open(c.paper, c.margin);
    ASSERT_NE(job, nullptr);
    int width = 0, height = 0;
    EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
    EXPECT_EQ(std::pair(width, height), std::pair(c.width, c.height));
    const decode::PageImage canvas = SnapshotCanvas(job);
    EXPECT_EQ(std::pair(canvas.width, canvas.height), std::pair(c.canvasWidth, c.canvasHeight));
    EXPECT_EQ(PrnClose(job), PRN_OK);
  }
}

TEST_F(Mw140Test, FontSizesFollowTheResolution) {
  // PrnSetFont(10) asks the canvas for 270, 100 and 150 tenths of a point.
  for (auto [paper, tenths] : {std::pair{kA7, 270}, {kReduced, 100}, {kTwoPage, 150}}) {
    SCOPED_TRACE(ToUtf8(paper));
    PrnJob job = Open(paper);
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(PrnSetFont(job, 10, u"Arial"), PRN_OK);
    int height = 0, width = 0;
    ASSERT_EQ(PrnGetCharHeight(job, &height), PRN_OK);
    // The 8 is the number of characters in the text and must change with it.
    ASSERT_EQ(PrnGetCharsWidth(job, u"Quillory", 8, &width), PRN_OK);
    RasterCanvas reference;
    // The reference stays at 300 dpi for all three papers; only the point size differs. Nothing is
    // drawn on it, so 64 by 64 dots are enough.
    ASSERT_EQ(reference.CreateFromDots(64, 64, 300, 0), PRN_OK);
    reference.SetFont(tenths, u"Arial");
    EXPECT_EQ(height, reference.CharHeight(u"HI"));
    EXPECT_EQ(width, reference.CharsWidth(u"Quillory"));
    // Two heights of 0 would pass the comparison above.
    EXPECT_GT(height, 0);
    EXPECT_EQ(PrnClose(job), PRN_OK);
  }
}

} // namespace
