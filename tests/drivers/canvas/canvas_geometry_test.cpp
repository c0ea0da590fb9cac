// Canvas geometry, the line walk and the rotation of landscape pages.
#include "drivers/common/raster_canvas.h"
#include "platform/progress.h"
#include "tests/support/test_support.h"

#include "platform/error_detail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace quillory::test {
namespace {

// The first three numbers describe the bitmap that is drawn on, the last three the lines handed to
// the printer. They agree in portrait; in landscape the rotation turns bitmap columns into lines.
struct Shape {
  int rowStride, bitmapWidth, bitmapHeight, lineBytes, lineDots, lineCount;
};

void ExpectShape(const RasterCanvas& canvas, const Shape& shape, const std::string& label) {
  EXPECT_EQ(canvas.rowStride, shape.rowStride) << label;
  EXPECT_EQ(canvas.bitmapWidth, shape.bitmapWidth) << label;
  EXPECT_EQ(canvas.bitmapHeight, shape.bitmapHeight) << label;
  EXPECT_EQ(canvas.LineBytes(), shape.lineBytes) << label;
  EXPECT_EQ(canvas.LineDots(), shape.lineDots) << label;
  EXPECT_EQ(canvas.LineCount(), shape.lineCount) << label;
  EXPECT_EQ(canvas.totalBytes, shape.rowStride * shape.bitmapHeight) << label;
}

// The bitmap's width is cut down to a multiple of 32 dots and its height to a multiple of 8. For
// 8.0 x 10.2 inches in landscape, 10.2 x 300 = 3060 dots become 3040, or 380 bytes a row, and the
// height is 2400. Each of the 3040 columns then becomes a line of 2400 / 8 = 300 bytes.
TEST(CanvasGeometry, FromInches) {
  struct Case {
    double width, height;
    int dpi, orientation;
    Shape shape;
  };
  const Case cases[] = {
      {8.0, 10.4, 300, 0, {300, 2400, 3120, 300, 2400, 3120}},
      {8.0, 10.2, 300, 1, {380, 3040, 2400, 300, 2400, 3040}},
      {8.25 - 0.5, 11.69 - 0.6, 300, 0, {288, 2304, 3320, 288, 2304, 3320}},   // A4
      {5.83 - 0.5, 8.27 - 0.8, 300, 1, {280, 2240, 1592, 199, 1592, 2240}},   // A5 landscape
      {2.0, 8.0, 203, 1, {200, 1600, 400, 50, 400, 1600}},
      {4.08, 8.0, 203, 1, {200, 1600, 824, 103, 824, 1600}},
      {1.97, 8.0, 203, 1, {200, 1600, 392, 49, 392, 1600}},
      {2.0, 8.0, 203, 7, {48, 384, 1624, 48, 384, 1624}}, // any orientation but 1 is portrait
  };
  for (const Case& c : cases) {
    RasterCanvas canvas;
    ASSERT_EQ(canvas.CreateFromInches(c.width, c.height, c.dpi, c.orientation), 0);
    ExpectShape(canvas, c.shape, std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(canvas.landscape, c.orientation == 1 ? 1 : 0);
    EXPECT_EQ(canvas.fillColorFlag, 1);
    EXPECT_NE(canvas.bits, nullptr);
  }
}

// Here the width is kept and the rows are padded to 4 bytes, while the height is still cut to a
// multiple of 8, so 50 becomes 48. In landscape 1160 dots need 145 bytes, padded to 148, but the
// line count stays 1160: padding columns are not handed out as lines.
TEST(CanvasGeometry, FromDotsUsesTheBitmapsOwnRowLength) {
  struct Case {
    int width, height, orientation;
    Shape shape;
  };
  const Case cases[] = {
      {104, 50, 0, {16, 104, 48, 16, 104, 48}},
      {816, 1160, 0, {104, 816, 1160, 104, 816, 1160}},
      {816, 1160, 1, {148, 1160, 816, 102, 816, 1160}},
      // 100 dots: the stride rule gives 12 bytes, the bitmap's rows hold 16.
      {100, 16, 0, {16, 100, 16, 16, 100, 16}},
  };
  for (const Case& c : cases) {
    RasterCanvas canvas;
    ASSERT_EQ(canvas.CreateFromDots(c.width, c.height, 300, c.orientation), 0);
    ExpectShape(canvas, c.shape, std::to_string(c.width) + " x " + std::to_string(c.height));
  }
}

// A zero, a negative and an enormous size all return 5 and show one box each, and the canvas is
// left without a drawing context or bits.
TEST(CanvasGeometry, NoUsableBitmapShowsTheMemoryMessage) {
  MessageBoxRecorder boxes;
  RasterCanvas canvas;
  EXPECT_EQ(canvas.CreateFromInches(0.0, 8.0, 203, 0), 5);
  EXPECT_EQ(canvas.CreateFromDots(-8, 100, 300, 0), 5);
  EXPECT_EQ(canvas.CreateFromInches(1e300, 8.0, 203, 0), 5);
  ASSERT_EQ(boxes.boxes().size(), 3u);
  for (const RecordedBox& box : boxes.boxes()) {
    EXPECT_EQ(box.title, "Quillory");
    EXPECT_EQ(box.text, "Need at least 3MB free memory to run.");
  }
  EXPECT_EQ(canvas.dc, nullptr);
  EXPECT_EQ(canvas.bits, nullptr);
}

// The rotation as a dot-by-dot rule: dot (i, j) of the picture sets bit
// j mod 8 of byte (i + 1) * B - 1 - j / 8.
std::vector<uint8_t> ReferenceRotation(const std::vector<uint8_t>& picture, int stride, int height) {
  // Padding columns count as dots here, so stride * 8 lines of height / 8 bytes fill exactly the
  // picture's own size. The height must be a multiple of 8. With B = 2, dot (1, 9) sets bit 1 of
  // byte 2 * 2 - 1 - 1 = 2.
  const int columns = stride * 8, blocks = height / 8;
  std::vector<uint8_t> out(picture.size(), 0);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < height; ++j)
      if ((picture[static_cast<size_t>(j) * stride + i / 8] >> (7 - i % 8)) & 1)
        out[static_cast<size_t>(i + 1) * blocks - 1 - j / 8] |= static_cast<uint8_t>(1u << (j % 8));
  return out;
}

TEST(CanvasRotation, TopLeftDotEndsLineZero) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromInches(8.0, 10.2, 300, 1), 0);
  canvas.bits[0] = 0x80;
  uint8_t* line = nullptr;
  ASSERT_EQ(canvas.FirstLine(&line), 0);
  // The rotation happens in place: the first line starts where the picture did.
  EXPECT_EQ(line, canvas.bits);
  std::vector<uint8_t> expected(static_cast<size_t>(canvas.totalBytes), 0);
  expected[static_cast<size_t>(canvas.LineBytes()) - 1] = 0x01;
  EXPECT_EQ(0, std::memcmp(canvas.bits, expected.data(), expected.size()));
}

TEST(CanvasRotation, MatchesTheDotByDotRuleOnRandomPictures) {
  struct Size {
    bool inDots;
    double width, height;
  };
  const Size sizes[] = {{false, 8.0, 10.2}, {false, 2.0, 8.0}, {false, 1.97, 8.0}, {true, 100, 48},
                        {true, 104, 50},    {true, 37, 24},    {true, 48, 100}, {true, 50, 104},    {true, 130, 816},  {true, 1160, 816}};
  // A fixed seed makes a failing picture come back on the next run.
  std::mt19937 random(3);
  for (const Size& size : sizes) {
    for (int density : {1, 50}) { // sparse and dense pictures
      RasterCanvas canvas;
      int dpi = size.inDots ? 300 : 203;
      ASSERT_EQ(size.inDots ? canvas.CreateFromDots(static_cast<int>(size.width), static_cast<int>(size.height), dpi, 1)
                            : canvas.CreateFromInches(size.width, size.height, dpi, 1),
                0);
      // `density` is the percentage of bytes given a random value. Padding is filled too, since
      // the rotation moves it along with the rest.
      for (int n = 0; n < canvas.totalBytes; ++n)
        canvas.bits[n] = static_cast<int>(random() % 100) < density ? static_cast<uint8_t>(random()) : 0;
      // Must be copied before FirstLine, which overwrites the picture with its rotated form.
      std::vector<uint8_t> picture(canvas.bits, canvas.bits + canvas.totalBytes);
      uint8_t* line = nullptr;
      ASSERT_EQ(canvas.FirstLine(&line), 0);
      std::vector<uint8_t> rotated(canvas.bits, canvas.bits + canvas.totalBytes);
      ASSERT_EQ(rotated, ReferenceRotation(picture, canvas.rowStride, canvas.bitmapHeight))
          << size.width << " x " << size.height << " density " << density;
    }
  }
}

struct ProgressLog {
  int begins = 0, ends = 0;
  std::vector<double> updates;
};

// A page of 104 x 50 dots has 48 lines of 16 bytes. Each line handed out gives one progress
// update, the first near 0 and the last exactly 1.
TEST(CanvasLineWalk, HandsOutEveryLineThenStopsAndShowsFullProgress) {
  ProgressLog log;
  // The callbacks capture nothing, as plain function pointers require, and reach the log through
  // the `user` pointer.
  QyProgressHook hook{[](void* user) { static_cast<ProgressLog*>(user)->begins++; },
                      [](void* user, double f) { static_cast<ProgressLog*>(user)->updates.push_back(f); },
                      [](void* user) { static_cast<ProgressLog*>(user)->ends++; }, &log, nullptr};
  qySetProgressHook(&hook);
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromDots(104, 50, 300, 0), 0);
  canvas.ShowProgress();
  uint8_t* line = nullptr;
  ASSERT_EQ(canvas.FirstLine(&line), 0);
  int lines = 1;
  uint8_t* last = line;
  int result;
  // 0 means another line was given and 1 means the page is finished; at the end the caller's
  // pointer is not moved.
  while ((result = canvas.NextLine(&line)) == 0) {
    EXPECT_EQ(line, last + canvas.LineBytes());
    last = line;
    ++lines;
  }
  canvas.HideProgress();
  // The hook and the log are local, so the hook is taken off before they go out of scope.
  qySetProgressHook(nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(lines, 48);
  EXPECT_EQ(line, canvas.bits + 47 * 16); // left on the last line
  EXPECT_EQ(log.begins, 1);
  EXPECT_EQ(log.ends, 1);
  ASSERT_EQ(log.updates.size(), 48u);
  EXPECT_DOUBLE_EQ(log.updates.back(), 1.0);
  EXPECT_LT(log.updates.front(), 0.05);
}

TEST(CanvasLineWalk, FailuresShowTheirMessages) {
  MessageBoxRecorder boxes;
  RasterCanvas canvas;
  uint8_t* line = nullptr;
  // No bitmap has been created yet, so there is no first line to give.
  EXPECT_EQ(canvas.FirstLine(&line), 1);
  ASSERT_EQ(canvas.CreateFromDots(64, 8, 300, 0), 0);
  line = nullptr;
  // A null current line and a null pointer argument both give 2, which keeps an error apart from
  // the 1 that ends a normal walk.
  EXPECT_EQ(canvas.NextLine(&line), 2);
  EXPECT_EQ(canvas.NextLine(nullptr), 2);
  ASSERT_EQ(boxes.boxes().size(), 3u);
  EXPECT_EQ(boxes.boxes()[0].text, "No bytes!!!!");
  EXPECT_EQ(boxes.boxes()[1].text, "Error getting next line");
  EXPECT_EQ(boxes.boxes()[1].title, "Quillory");
}

// The failure kind decides whether the box appears. The two other kinds come first and must leave
// the recorder empty, so the single box at the end can only come from the timed-out call.
TEST(CanvasMessages, TimeOutOnlyWhenThePortTimedOut) {
  MessageBoxRecorder boxes;
  // A printer that closed the connection or hung up did not time out: its
  // own reason is the message, not this box.
  for (int kind : {QY_FAILURE_CLOSED, QY_FAILURE_OTHER}) {
    qySetErrorDetail("cannot write to 127.0.0.1:9100: the printer closed the connection");
    qySetErrorKind(kind);
    ShowTimeoutMessage();
  }
  EXPECT_TRUE(boxes.boxes().empty());
  qySetErrorDetail("cannot write to 127.0.0.1:9100: it took nothing for 30000 ms");
  qySetErrorKind(QY_FAILURE_TIMED_OUT);
  ShowTimeoutMessage();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Quillory");
  EXPECT_EQ(boxes.boxes()[0].text,
            "Quillory timed out waiting for a response from the printer. The printer might be busy, out of paper, or "
            "otherwise unable to process your print job at this time. Please check your printer and connection and "
            "retry your print job.");
}

} // namespace
} // namespace quillory::test
