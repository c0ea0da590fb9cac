// The entries shared by the raster drivers, run with a small test driver.
#include "drivers/common/driver_contract.h"
#include "drivers/common/raster_entries.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillory::test {
namespace {

// A driver record that puts the common part first, as the drivers do.
struct TestJob {
  // This must stay the first member: the hooks receive a RasterJob pointer and Of casts it back to
  // the whole record, which works only while both share one address.
  RasterJob raster;
  // Send returns this value, so a test can make the sending step fail without a port.
  int sendResult = 0;
  int finishResult = 0;
  // Each hook appends its name here, which lets a test check both which steps ran and in what
  // order.
  std::vector<std::string> calls;
};

// Valid only for a job that sits inside a TestJob; a RasterJob on its own would make the hooks
// write past its end.
TestJob* Of(RasterJob* job) { return reinterpret_cast<TestJob*>(job); }

// The height depends on the job's orientation, 1.0 inch for portrait and 1.5 for landscape, so a
// test can tell from the canvas size whether the hook ran again after the orientation was stored.
int Geometry(RasterJob* job, PageGeometry* geometry) {
  Of(job)->calls.push_back("geometry");
  geometry->widthInches = 2.0;
  geometry->heightInches = 1.0 + (job->orientation == 1 ? 0.5 : 0.0);
  geometry->resolution = 200;
  geometry->leftOffset = 25;
  return 0;
}
int Send(RasterJob* job) {
  Of(job)->calls.push_back("send");
  return Of(job)->sendResult;
}
int Finish(RasterJob* job) {
  Of(job)->calls.push_back("finish");
  // Clearing here gives a visible sign that the finish step ran: a dot drawn earlier is gone
  // afterwards.
  job->canvas.ClearPage();
  return Of(job)->finishResult;
}
// The entries are matched by position, and two are left null. The calls lists can therefore hold
// only geometry, send and finish.
const RasterDriverHooks kHooks{Geometry, nullptr, Send, Finish, nullptr};

// Reads one dot, with the leftmost dot of a byte in its highest bit. For x = 25 that is byte 3 of
// the row, shifted right by 6. Nothing checks the range, so x and y must lie on the canvas.
bool Black(const RasterCanvas& canvas, int x, int y) {
  return (canvas.bits[static_cast<size_t>(y) * canvas.rowStride + x / 8] >> (7 - x % 8)) & 1;
}

TEST(RasterEntries, OpenGeometryAndOffsetOnEveryDrawing) {
  TestJob job;
  ASSERT_EQ(InitRasterJob(&job.raster, &kHooks), 0);
  EXPECT_EQ(job.raster.canvas.bitmapWidth, 384); // 50 row bytes rounded down to 48
  EXPECT_EQ(job.raster.canvas.bitmapHeight, 200);
  int width = 0, height = 0;
  EXPECT_EQ(RasterGetPageExtent(&job.raster, &width, &height), 0);
  // The extent is what a caller can draw on: the left offset of 25 is taken off the 384 dots,
  // leaving 359.
  EXPECT_EQ(width, 384 - 25);
  EXPECT_EQ(height, 200);
  // Drawing x is moved right by the offset and the end point is not inked, so 0 to 3 covers canvas
  // columns 25, 26 and 27. Columns 28 and 0 must stay white.
  EXPECT_EQ(RasterDrawLine(&job.raster, 0, 5, 3, 5), 0);
  EXPECT_TRUE(Black(job.raster.canvas, 25, 5));
  EXPECT_TRUE(Black(job.raster.canvas, 27, 5));
  EXPECT_FALSE(Black(job.raster.canvas, 28, 5));
  EXPECT_FALSE(Black(job.raster.canvas, 0, 5));
  // A one by one frame still inks its single dot, at canvas column 25.
  EXPECT_EQ(RasterDrawRectangleFrame(&job.raster, 0, 10, 1, 11), 0);
  EXPECT_TRUE(Black(job.raster.canvas, 25, 10));
  EXPECT_EQ(RasterDrawRectangle(&job.raster, 0, 20, 3, 23), 0);
  EXPECT_TRUE(Black(job.raster.canvas, 27, 22));
  EXPECT_EQ(RasterGetDeviceContext(&job.raster), job.raster.canvas.dc);
  EXPECT_EQ(RasterDrawLogo(&job.raster), 9);
}

TEST(RasterEntries, FontsGoThroughTheDriversFactor) {
  TestJob job;
  ASSERT_EQ(InitRasterJob(&job.raster, &kHooks), 0);
  // Size 10 with the factor 30 has to end as a font height of -40 on this 200 dpi canvas; the
  // value is read back from the font the canvas currently holds.
  EXPECT_EQ(RasterSetFont(&job.raster, 10, u"Courier New", 30), 0);
  QyLogFont description{};
  qyGetFontDescription(job.raster.canvas.currentFont, &description);
  EXPECT_EQ(description.height, -40);
  int height = 0, width = 0, whole = 0;
  EXPECT_EQ(RasterGetCharHeight(&job.raster, &height), 0);
  // Compared with the canvas's own measurement rather than a number, so the check does not depend
  // on the metrics of the installed font.
  EXPECT_EQ(height, job.raster.canvas.CharHeight(u"HI"));
  // The count selects the first three characters of the longer text, which must measure the same
  // as the text "abc" by itself.
  EXPECT_EQ(RasterGetCharsWidth(&job.raster, u"abcdef", 3, &width), 0);
  EXPECT_EQ(RasterGetCharsWidth(&job.raster, u"abc", 3, &whole), 0);
  EXPECT_EQ(width, whole);
  // A count beyond the end is cut to the length of the text, so 99 gives the width of all three
  // characters.
  EXPECT_EQ(RasterGetCharsWidth(&job.raster, u"abc", 99, &width), 0);
  EXPECT_EQ(width, whole);
  EXPECT_EQ(RasterSetFontOptions(&job.raster, 1, 0, 0), 0);
  EXPECT_EQ(RasterGetCharsWidth(&job.raster, u"abc", 3, &width), 0);
  EXPECT_EQ(width, whole + 6);
}

TEST(RasterEntries, OrientationChangeRebuildsAWhitePage) {
  TestJob job;
  ASSERT_EQ(InitRasterJob(&job.raster, &kHooks), 0);
  // The square covers canvas columns 25 to 74. The dot tested at (30, 30) is drawing column 5,
  // inside the square and not on its edge, so the frame call is expected to fill.
  RasterDrawRectangleFrame(&job.raster, 0, 0, 50, 50);
  EXPECT_EQ(RasterSetOrientation(&job.raster, 0), 0);
  EXPECT_TRUE(Black(job.raster.canvas, 30, 30)); // same orientation: nothing changes
  // The new orientation must be stored before the geometry hook runs. The hook then gives 1.5
  // inches, or 300 dots, which become the width, and the 2.0 inches become 400 rows. With the old
  // value the width would start from 200 dots.
  EXPECT_EQ(RasterSetOrientation(&job.raster, 1), 0);
  EXPECT_EQ(job.raster.orientation, 1);
  EXPECT_EQ(job.raster.canvas.landscape, 1);
  EXPECT_EQ(job.raster.canvas.bitmapWidth, 288); // 37 row bytes rounded down to 36
  EXPECT_EQ(job.raster.canvas.bitmapHeight, 400);
  // ASSERT stops at the first inked byte instead of reporting thousands of them.
  for (int i = 0; i < job.raster.canvas.totalBytes; ++i) ASSERT_EQ(job.raster.canvas.bits[i], 0);
  // The drawable width is worked out again from the new canvas, 288 - 25 = 263.
  EXPECT_EQ(job.raster.pageWidth, 288 - 25);
}

TEST(RasterEntries, NewPageFinishPolicies) {
  struct Case {
    // When set, the finish hook runs only if sending returned 0, and its result becomes the result
    // of the page. When clear, it runs in either case and the result of sending is returned.
    bool finishOnlyAfterSuccess;
    int sendResult;
    int expectedResult;
    std::vector<std::string> expectedCalls;
  };
  // The finish hook returns 42 in each case, so a 42 shows whose result came back. The last case
  // returns 0 although finish gave 42.
  const Case cases[] = {
      {true, 0, 42, {"send", "finish"}},
      {true, 7, 7, {"send"}},
      {false, 7, 7, {"send", "finish"}},
      {false, 0, 0, {"send", "finish"}},
  };
  for (const Case& c : cases) {
    TestJob job;
    ASSERT_EQ(InitRasterJob(&job.raster, &kHooks), 0);
    RasterDrawRectangleFrame(&job.raster, 0, 0, 10, 10);
    // Opening the job has already recorded the geometry call, which would otherwise stand in front
    // of the expected ones.
    job.calls.clear();
    job.sendResult = c.sendResult;
    job.finishResult = 42;
    EXPECT_EQ(RasterNewPage(&job.raster, c.finishOnlyAfterSuccess, 1), c.expectedResult);
    EXPECT_EQ(job.calls, c.expectedCalls);
    // The drawn page survives exactly when the page end did not run.
    EXPECT_EQ(Black(job.raster.canvas, 30, 5), c.expectedCalls.size() == 1);
  }
  // Without a job the last argument comes back as the result, here 1 and then 0.
  EXPECT_EQ(RasterNewPage(nullptr, true, 1), 1);
  EXPECT_EQ(RasterNewPage(nullptr, false, 0), 0);
}

// A null job must be answered before anything is read through it. The results are not uniform:
// drawing characters gives 0, while most of the other entries give 1.
TEST(RasterEntries, NullJobResults) {
  int value = 0;
  EXPECT_EQ(RasterDrawChars(nullptr, u"x", 0, 0), 0);
  EXPECT_EQ(RasterWrite(0, nullptr, 5), 0);
  EXPECT_EQ(RasterDrawLine(nullptr, 0, 0, 1, 1), 1);
  EXPECT_EQ(RasterDrawRectangle(nullptr, 0, 0, 1, 1), 1);
  EXPECT_EQ(RasterDrawRectangleFrame(nullptr, 0, 0, 1, 1), 1);
  EXPECT_EQ(RasterDrawBitmap(nullptr, nullptr, 0, 0), 1);
  EXPECT_EQ(RasterSetFont(nullptr, 10, u"Arial", 30), 1);
  EXPECT_EQ(RasterSetFontOptions(nullptr, 1, 1, 1), 1);
  EXPECT_EQ(RasterGetCharHeight(nullptr, &value), 1);
  EXPECT_EQ(RasterGetCharsWidth(nullptr, u"x", 1, &value), 1);
  EXPECT_EQ(RasterGetPageExtent(nullptr, &value, &value), 1);
  EXPECT_EQ(RasterSetOrientation(nullptr, 1), 1);
  EXPECT_EQ(RasterClosePort(nullptr), 1);
  EXPECT_EQ(RasterGetDeviceContext(nullptr), nullptr);
}

TEST(RasterEntries, BitmapAtOwnSizeWithZeroMeaningOwn) {
  TestJob job;
  ASSERT_EQ(InitRasterJob(&job.raster, &kHooks), 0);
  QyBitmap picture = qyCreateBitmap(3, 3, 24, 1);
  QyBitmapInfo info{};
  qyGetBitmapInfo(picture, &info); // all bytes 0: black dots
  // The width 2 clips the three-dot picture, while the height 0 stands for the picture's own 3
  // rows; that is why row 2 is inked.
  EXPECT_EQ(RasterDrawBitmapClipped(&job.raster, picture, 0, 0, 2, 0), 0);
  EXPECT_TRUE(Black(job.raster.canvas, 25, 2));
  EXPECT_TRUE(Black(job.raster.canvas, 26, 2));
  EXPECT_FALSE(Black(job.raster.canvas, 27, 2)); // width 2 clips
  EXPECT_EQ(RasterDrawBitmap(&job.raster, picture, 10, 0), 0);
  // Column 37 is the offset 25 plus x = 10 plus the last picture column, 2, so the whole width was
  // drawn.
  EXPECT_TRUE(Black(job.raster.canvas, 37, 2));
  qyDeleteBitmap(picture);
  // A missing bitmap has its own result, 17, distinct from the 1 returned for a missing job.
  EXPECT_EQ(RasterDrawBitmap(&job.raster, nullptr, 10, 0), 17);
}

} // namespace
} // namespace quillory::test
