// Drawing on the canvas: bitmaps, fills, text and fonts.
#include "drivers/common/raster_canvas.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace quillory::test {
namespace {

// The leftmost dot is the highest bit: x = 13 is in byte 1, at bit 7 - 5 = 2. There is no range
// check, so the dot must lie on the bitmap.
bool Black(const RasterCanvas& canvas, int x, int y) {
  return (canvas.bits[static_cast<size_t>(y) * canvas.rowStride + x / 8] >> (7 - x % 8)) & 1;
}

// The right and bottom edges are left out, so (0, 0, 8, 1) covers exactly the first byte of row 0.
int CountBlack(const RasterCanvas& canvas, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += Black(canvas, x, y);
  return n;
}

// Deletes the bitmap when the test ends, also when a failed ASSERT returns early. Do not copy it,
// or the bitmap would be deleted twice.
struct BitmapOwner {
  QyBitmap bitmap;
  explicit BitmapOwner(QyBitmap b) : bitmap(b) {}
  ~BitmapOwner() { qyDeleteBitmap(bitmap); }
};

// A one-bit picture is placed by byte, not by dot: x = 13 becomes byte 13 / 8 = 1, so it starts at
// dot 8. Whole row bytes are copied, padding included, and replace what was there.
TEST(CanvasBitmaps, OneBitRowsReplaceWholeBytesAtXOverEight) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromDots(128, 16, 300, 0), 0);
  std::memset(canvas.bits, 0xFF, static_cast<size_t>(canvas.totalBytes)); // page all black
  BitmapOwner picture(qyCreateBitmap(10, 2, 1, 1));
  QyBitmapInfo info{};
  qyGetBitmapInfo(picture.bitmap, &info);
  qyBitmapRow(picture.bitmap, 0)[0] = 0x80; // its top-left dot
  ASSERT_EQ(canvas.DrawBitmap(13, 3, 10, 2, picture.bitmap), 0);
  // Rows 3 and 4 from dot 8 on: the picture's 4 row bytes, white but one dot.
  for (int x = 0; x < 128; ++x) {
    // With 4 bytes a row this is dots 8 to 39, although the picture is only 10 dots wide.
    const bool replaced = x >= 8 && x < 8 + info.rowBytes * 8;
    EXPECT_EQ(Black(canvas, x, 3), !replaced || x == 8) << x;
    EXPECT_EQ(Black(canvas, x, 4), !replaced) << x;
    EXPECT_TRUE(Black(canvas, x, 2)) << x;
    EXPECT_TRUE(Black(canvas, x, 5)) << x;
  }
}

TEST(CanvasBitmaps, OneBitRowsOutsideThePageAreNotCopied) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromDots(32, 8, 300, 0), 0);
  BitmapOwner picture(qyCreateBitmap(64, 20, 1, 0)); // bottom-up, wider and taller than the page
  QyBitmapInfo info{};
  qyGetBitmapInfo(picture.bitmap, &info);
  std::memset(info.bits, 0xFF, static_cast<size_t>(info.rowBytes) * info.height);
  qyBitmapRow(picture.bitmap, 0)[1] = 0x00; // top row, second byte
  // -9 / 8 is -1 because integer division drops the fraction. Picture row 0, with the cleared
  // byte, falls above the page at y = -1, so the page turns completely black.
  EXPECT_EQ(canvas.DrawBitmap(-9, -1, 64, 20, picture.bitmap), 0); // byte column -1
  EXPECT_EQ(canvas.DrawBitmap(100000, 3, 64, 20, picture.bitmap), 0);
  // With rows of 4 bytes, 1 << 30 rows down is an offset of 4 GiB, more than a 32-bit int holds;
  // the rows must be dropped before such an offset is used.
  EXPECT_EQ(canvas.DrawBitmap(0, 1 << 30, 64, 20, picture.bitmap), 0);
  // Row 0 of the page is picture row 1; from byte column -1 its byte 1 is page byte 0.
  EXPECT_EQ(CountBlack(canvas, 0, 0, 32, 8), 32 * 8);
  // One row lower, picture row 0 lands on page row 0, and its white byte replaces the ink left by
  // the first draw.
  EXPECT_EQ(canvas.DrawBitmap(-9, 0, 64, 20, picture.bitmap), 0);
  EXPECT_EQ(CountBlack(canvas, 0, 0, 8, 1), 0); // the cleared byte landed at page byte 0
}

// Unlike one-bit pictures, a 24-bit one keeps its exact x and only adds ink: its black dots are
// set and its white dots leave the page as it was.
TEST(CanvasBitmaps, ColourBitmapsAreOredAtTheirExactDot) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromDots(64, 8, 300, 0), 0);
  canvas.DrawLine(0, 1, 64, 1); // a black row under the picture's white
  BitmapOwner picture(qyCreateBitmap(4, 3, 24, 0));
  QyBitmapInfo info{};
  qyGetBitmapInfo(picture.bitmap, &info);
  std::memset(info.bits, 0xFF, static_cast<size_t>(info.rowBytes) * info.height); // white
  // Three bytes are one 24-bit dot.
  std::memset(qyBitmapRow(picture.bitmap, 2), 0x00, 3);                          // one black dot at (0, 2)
  ASSERT_EQ(canvas.DrawBitmap(13, 0, 4, 3, picture.bitmap), 0);
  // Column 13 is not on a byte boundary, so rounding to bytes would have put the dot at 8.
  EXPECT_TRUE(Black(canvas, 13, 2));
  EXPECT_EQ(CountBlack(canvas, 0, 2, 64, 3), 1);
  EXPECT_EQ(CountBlack(canvas, 0, 1, 64, 2), 64); // white source left the row black
  EXPECT_EQ(CountBlack(canvas, 0, 0, 64, 1), 0);
  // A null bitmap is reported as 17.
  EXPECT_EQ(canvas.DrawBitmap(0, 0, 4, 3, nullptr), 17);
}

TEST(CanvasShapes, FillIsBlackAndRectangleCoversInside) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromDots(64, 16, 300, 0), 0);
  EXPECT_EQ(canvas.FillRectangle(2, 2, 30, 12), 0);
  // Right and bottom are exclusive: 30 - 2 = 28 dots by 12 - 2 = 10 rows.
  EXPECT_EQ(CountBlack(canvas, 0, 0, 64, 16), 28 * 10);
  EXPECT_EQ(canvas.DrawRectangle(10, 4, 20, 8), 0);
  EXPECT_EQ(CountBlack(canvas, 11, 5, 19, 7), 0); // inside painted white
  // The outline is two rows of 10 dots plus two dots on each of the 2 rows between them, 24 in
  // all.
  EXPECT_EQ(CountBlack(canvas, 10, 4, 20, 8), 2 * 10 + 2 * 2);
  // With the flag at 0 FillRectangle paints white, so the fill below erases the page. DrawLine
  // still draws black.
  canvas.fillColorFlag = 0;
  EXPECT_EQ(canvas.FillRectangle(0, 0, 64, 16), 0);
  EXPECT_EQ(CountBlack(canvas, 0, 0, 64, 16), 0);
  canvas.DrawLine(0, 0, 10, 0);
  // The line's end point is not drawn: 0 to 10 gives dots 0 to 9.
  EXPECT_EQ(CountBlack(canvas, 0, 0, 64, 16), 10);
  canvas.ClearPage();
  EXPECT_EQ(CountBlack(canvas, 0, 0, 64, 16), 0);
}

TEST(CanvasShapes, ClearingThePageClearsInkAnywhereOnIt) {
  // 100 dots make rows of 12 bytes: a word and four bytes after it.
  struct Dot {
    int x, y;
  };
  for (int orientation : {0, 1}) {
    // Dots 63 and 64 lie on either side of an 8-byte boundary and 99 is the last of its row, the
    // places a clear done in larger steps could miss.
    for (Dot dot : {Dot{0, 0}, Dot{63, 5}, Dot{64, 6}, Dot{99, 7}, Dot{99, 39}, Dot{37, 20}}) {
      RasterCanvas canvas;
      // Landscape swaps width and height, so swapping the arguments gives a bitmap 100 dots wide
      // and 40 high in both orientations.
      ASSERT_EQ(canvas.CreateFromDots(orientation ? 40 : 100, orientation ? 100 : 40, 300, orientation), 0);
      ASSERT_EQ(canvas.FillRectangle(dot.x, dot.y, dot.x + 1, dot.y + 1), 0);
      ASSERT_EQ(CountBlack(canvas, 0, 0, canvas.bitmapWidth, canvas.bitmapHeight), 1);
      canvas.ClearPage();
      // Counts zero bytes over the whole buffer, so row padding has to be clear as well.
      EXPECT_EQ(std::count(canvas.bits, canvas.bits + canvas.totalBytes, 0), canvas.totalBytes)
          << dot.x << "," << dot.y << " orientation " << orientation;
    }
  }
}

TEST(CanvasFonts, ItalicAddsSixDotsToWidthAndToTheTextRectangle) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromInches(2.0, 1.0, 300, 0), 0);
  ASSERT_EQ(canvas.SetFont(300, u"Arial"), 0);
  int32_t extent = 0;
  ASSERT_EQ(qyGetTextExtent(canvas.dc, u"Wave", -1, &extent, nullptr), 0);
  EXPECT_EQ(canvas.CharsWidth(u"Wave"), extent);
  ASSERT_EQ(canvas.SetFontOptions(1, 0, 0), 0);
  // Measured again because the italic option changes the selected font; the earlier extent belongs
  // to the upright one.
  ASSERT_EQ(qyGetTextExtent(canvas.dc, u"Wave ", -1, &extent, nullptr), 0);
  EXPECT_EQ(canvas.CharsWidth(u"Wave "), extent + 6);
  // The second argument limits how many characters are measured.
  EXPECT_EQ(canvas.CharsWidth(u"Wave", 2), canvas.CharsWidth(u"Wa"));
  QyLogFont description{};
  qyGetFontDescription(canvas.currentFont, &description);
  EXPECT_EQ(description.italic, 1);
  EXPECT_EQ(description.weight, QY_FW_NORMAL);
  EXPECT_EQ(std::u16string(description.faceName), u"Arial");
  EXPECT_EQ(description.height, -40);

  // The opaque background reaches 6 dots past the text's own width.
  std::memset(canvas.bits, 0xFF, static_cast<size_t>(canvas.totalBytes));
  const int height = canvas.CharHeight(u"HI");
  ASSERT_EQ(canvas.DrawChars(40, 20, u"Wave "), 0); // the space keeps ink off the allowance
  EXPECT_EQ(CountBlack(canvas, 40 + extent, 20, 40 + extent + 6, 20 + height), 0);
  // One column past the 6 extra dots is still black over the full height, so the background ends
  // exactly there.
  EXPECT_EQ(CountBlack(canvas, 40 + extent + 6, 20, 40 + extent + 7, 20 + height), height);
  // The row just under the text is untouched from dot 40 to 199.
  EXPECT_EQ(CountBlack(canvas, 40, 20 + height, 200, 21 + height), 200 - 40);
}

// Without a font the options are dropped, not remembered: italic stays 0 and the canvas's first
// font remains selected.
TEST(CanvasFonts, OptionsBeforeAnyFontChangeNothing) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromInches(2.0, 1.0, 300, 0), 0);
  const int before = canvas.CharsWidth(u"text");
  EXPECT_EQ(canvas.SetFontOptions(1, 1, 1), 0);
  EXPECT_EQ(canvas.currentFont, nullptr);
  EXPECT_EQ(canvas.italic, 0);
  EXPECT_EQ(canvas.CharsWidth(u"text"), before);
  EXPECT_EQ(qyGetSelectedFont(canvas.dc), canvas.initialFont);
}

TEST(CanvasFonts, BoldAndUnderlineOptionsAndTheInitialFontPutBack) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromInches(2.0, 1.0, 300, 0), 0);
  canvas.SetFont(300, u"Times New Roman");
  // Changing options gives a font with the new weight and underline but keeps the face chosen by
  // SetFont, as checked below.
  canvas.SetFontOptions(0, 1, 1);
  QyLogFont description{};
  qyGetFontDescription(canvas.currentFont, &description);
  EXPECT_EQ(description.weight, QY_FW_BOLD);
  EXPECT_EQ(description.underline, 1);
  EXPECT_EQ(description.italic, 0);
  EXPECT_EQ(std::u16string(description.faceName), u"Times New Roman");
  EXPECT_EQ(qyGetSelectedFont(canvas.dc), canvas.currentFont);
  // Taken before the next SetFont, to show that the new font is selected into this same drawing
  // context.
  QyDC dc = canvas.dc;
  QyFont initial = canvas.initialFont;
  canvas.SetFont(100, u"Arial");
  EXPECT_EQ(qyGetSelectedFont(dc), canvas.currentFont);
  canvas.DestroyCanvas();
  EXPECT_EQ(canvas.dc, nullptr);
  EXPECT_NE(initial, nullptr);
}

TEST(CanvasFonts, UnknownFaceStillDraws) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromInches(2.0, 1.0, 300, 0), 0);
  canvas.SetFont(300, u"Qz No Such Face At All");
  ASSERT_NE(canvas.currentFont, nullptr);
  // The limits are loose because the exact sizes depend on which face stands in for the unknown
  // one.
  EXPECT_GT(canvas.CharsWidth(u"Hello"), 40);
  EXPECT_GT(canvas.CharHeight(u"HI"), 30);
  canvas.DrawChars(0, 0, u"Hello");
  EXPECT_GT(CountBlack(canvas, 0, 0, canvas.bitmapWidth, 60), 200);
}

TEST(CanvasFonts, APageOfTextRendersEachGlyphOnce) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromInches(8.0, 10.4, 300, 0), 0);
  canvas.SetFont(300, u"Courier New");
  const std::u16string line = u"The quick brown fox jumps over the lazy dog & co.";
  // 60 lines of 49 characters draw 2940 characters, but only 30 are distinct, so the font must
  // reuse what it has rendered. The font is set once, before the loop, because the count is read
  // from that one font.
  for (int y = 0; y < 3000; y += 50) canvas.DrawChars(0, y, line.c_str());
  std::u16string distinct;
  for (char16_t c : line)
    if (distinct.find(c) == std::u16string::npos) distinct += c;
  EXPECT_EQ(qyGetFontRenderCount(canvas.currentFont), static_cast<int64_t>(distinct.size()));
}

} // namespace
} // namespace quillory::test
