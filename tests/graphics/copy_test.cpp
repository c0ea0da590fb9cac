// Bitmap copies: plain, OR and inverted, between one-bit and 24-bit bitmaps.
#include "page_fixture.h"

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

namespace quillory::test {
namespace {

// Columns 5 to 16 start and end inside a byte and touch three bytes, so the source bits must be
// shifted and the edge bytes masked. The dots move by (5, 2): (11, 2) lands on (16, 4).
TEST(Copies, OneBitSourceCopyAndOrAtAnUnalignedColumn) {
  Page source(12, 3);
  source.Paint(0, 0, QY_BLACK);
  source.Paint(11, 2, QY_BLACK);
  source.Paint(5, 1, QY_BLACK);
  for (uint32_t rop : {static_cast<uint32_t>(QY_SRCCOPY), static_cast<uint32_t>(QY_SRCPAINT)}) {
    Page page(40, 8);
    // Source dot (1, 1) falls here and is white: a plain copy clears the page dot, OR keeps it.
    page.Paint(6, 3, QY_BLACK); // under a white source dot
    ASSERT_EQ(qyBitBlt(page.dc(), 5, 2, 12, 3, source.dc(), 0, 0, rop), 0);
    std::set<std::pair<int, int>> expected = {{5, 2}, {16, 4}, {10, 3}};
    if (rop == QY_SRCPAINT) expected.insert({6, 3});
    EXPECT_EQ(page.BlackDots(), expected) << std::hex << rop;
  }
}

TEST(Copies, ColourIntoOneBitWhiteIsClearAnyOtherColourIsSet) {
  Page colour(4, 2, 24);
  colour.FillAll(QY_WHITE);
  colour.Paint(0, 0, QY_BLACK);
  colour.Paint(1, 0, QY_RGB(255, 0, 0));
  colour.Paint(2, 0, QY_RGB(254, 255, 255)); // almost white is still ink
  colour.Paint(3, 1, QY_RGB(0, 0, 160));

  Page plain(8, 2);
  // Starting black shows that white source dots are really cleared, and that columns 4 to 7,
  // beside the copy, are left alone.
  plain.FillAll(QY_BLACK);
  ASSERT_EQ(qyBitBlt(plain.dc(), 0, 0, 4, 2, colour.dc(), 0, 0, QY_SRCCOPY), 0);
  std::set<std::pair<int, int>> ink = {{0, 0}, {1, 0}, {2, 0}, {3, 1}};
  std::set<std::pair<int, int>> expected = ink;
  for (int y = 0; y < 2; ++y)
    for (int x = 4; x < 8; ++x) expected.insert({x, y}); // outside the copy
  EXPECT_EQ(plain.BlackDots(), expected);

  // OR: ink blackens, white leaves the page as it was.
  Page ored(4, 2);
  ored.Paint(1, 1, QY_BLACK);
  ASSERT_EQ(qyBitBlt(ored.dc(), 0, 0, 4, 2, colour.dc(), 0, 0, QY_SRCPAINT), 0);
  expected = ink;
  expected.insert({1, 1});
  EXPECT_EQ(ored.BlackDots(), expected);

  // Fill with 0xFF, inverted copy, invert every byte: set bits for ink only.
  Page converted(4, 2);
  QyBitmapInfo info = converted.info();
  // The inverted copy stores 0 for ink and 1 for white, and flipping the bytes turns that into 1
  // for ink. The bits are changed in place through info, which points at the page's own storage.
  std::fill(info.bits, info.bits + info.rowBytes * info.height, 0xFF);
  ASSERT_EQ(qyBitBlt(converted.dc(), 0, 0, 4, 2, colour.dc(), 0, 0, QY_NOTSRCCOPY), 0);
  for (int i = 0; i < info.rowBytes * info.height; ++i) info.bits[i] = static_cast<uint8_t>(~info.bits[i]);
  EXPECT_EQ(converted.BlackDots(), ink);
}

TEST(Copies, OneBitIntoColourFollowsTheColourTable) {
  Page mono(3, 1);
  mono.Paint(1, 0, QY_BLACK);
  Page colour(3, 1, 24, 0); // bottom-up storage
  // A colour that is neither black nor white, so a dot the copy skipped would show, whether its
  // source bit is set or clear.
  colour.FillAll(QY_RGB(10, 20, 30));
  ASSERT_EQ(qyBitBlt(colour.dc(), 0, 0, 3, 1, mono.dc(), 0, 0, QY_SRCCOPY), 0);
  EXPECT_EQ(colour.Color(0, 0), QY_WHITE);
  EXPECT_EQ(colour.Color(1, 0), QY_BLACK);
  EXPECT_EQ(colour.Color(2, 0), QY_WHITE);
}

TEST(Copies, ClippedOnBothSidesAndOutOfRangeIsHarmless) {
  Page source(8, 8);
  source.FillAll(QY_BLACK);
  Page page(10, 10);
  // The target covers columns -4 to 3 and rows 6 to 13; the page keeps columns 0 to 3 and rows 6
  // to 9.
  EXPECT_EQ(qyBitBlt(page.dc(), -4, 6, 8, 8, source.dc(), 0, 0, QY_SRCCOPY), 0);
  std::set<std::pair<int, int>> expected;
  for (int y = 6; y < 10; ++y)
    for (int x = 0; x < 4; ++x) expected.insert({x, y});
  EXPECT_EQ(page.BlackDots(), expected);
  // Source rectangle partly outside the source: only real source dots copy.
  Page other(10, 10);
  // From (4, 4) the 8 x 8 source has 4 x 4 dots left, hence 16.
  EXPECT_EQ(qyBitBlt(other.dc(), 0, 0, 10, 10, source.dc(), 4, 4, QY_SRCCOPY), 0);
  EXPECT_EQ(other.BlackDots().size(), 16u);
  // Adding the size to INT_MAX would overflow an int. The call has nothing to copy and still
  // reports success, unlike the unknown operation and the context without a bitmap below, which
  // return -1.
  EXPECT_EQ(qyBitBlt(page.dc(), INT_MAX, INT_MIN, 1000, 1000, source.dc(), INT_MIN, 0, QY_SRCCOPY), 0);
  EXPECT_EQ(qyBitBlt(page.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 0x12345), -1);
  QyDC empty = qyCreateCompatibleDC(nullptr);
  EXPECT_EQ(qyBitBlt(page.dc(), 0, 0, 4, 4, empty, 0, 0, QY_SRCCOPY), -1);
  qyDeleteDC(empty);
}

TEST(Copies, StretchUsesNearestSourceDot) {
  Page source(2, 2, 24);
  source.FillAll(QY_WHITE);
  source.Paint(1, 0, QY_BLACK);
  source.Paint(0, 1, QY_BLACK);
  Page page(6, 4);
  ASSERT_EQ(qyStretchBlt(page.dc(), 0, 0, 6, 4, source.dc(), 0, 0, 2, 2, QY_SRCCOPY), 0);
  // Each source dot becomes a block 3 wide and 2 high. The black ones are top right and bottom
  // left, so a dot is black when exactly one of the two conditions holds.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(page.Black(x, y), (x >= 3) != (y >= 2)) << x << "," << y;
}

TEST(Copies, OneBitCopyMatchesDotByDotForRandomOffsets) {
  // The fixed seed repeats the same run, so a failing offset can be reproduced.
  std::mt19937 random(11);
  Page source(45, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 45; ++x)
      if (random() & 1) source.Paint(x, y, QY_BLACK);
  std::uniform_int_distribution<int> offset(-50, 60);
  for (int n = 0; n < 60; ++n) {
    // The ranges are -50 to 60 for x, -10 to 12 for y and -12 to 15 for sx, enough to push the 45
    // x 9 copy partly or wholly off the page and to start it outside the source.
    int x = offset(random), y = offset(random) / 5, sx = offset(random) / 4;
    Page page(64, 12);
    std::set<std::pair<int, int>> before;
    for (int i = 0; i < 64; i += 3) {
      page.Paint(i, i % 12, QY_BLACK);
      before.insert({i, i % 12});
    }
    for (uint32_t rop : {static_cast<uint32_t>(QY_SRCCOPY), static_cast<uint32_t>(QY_SRCPAINT)}) {
      // A new target for each operation, so the OR does not start from the result of the plain
      // copy.
      Page target(64, 12);
      for (auto [bx, by] : before) target.Paint(bx, by, QY_BLACK);
      ASSERT_EQ(qyBitBlt(target.dc(), x, y, 45, 9, source.dc(), sx, 0, rop), 0);
      for (int ty = 0; ty < 12; ++ty)
        for (int tx = 0; tx < 64; ++tx) {
          bool was = before.count({tx, ty}) > 0;
          // Maps the page dot back to its source dot: with x = -3 and sx = 2, page column 0 comes
          // from source column 5.
          int srcX = tx - x + sx, srcY = ty - y;
          // A dot must lie in the copied rectangle and also have a real source dot. With sx = -12
          // the first 12 columns of the rectangle have none, and the page keeps what it had there.
          bool covered = tx - x >= 0 && tx - x < 45 && srcY >= 0 && srcY < 9 && srcX >= 0 && srcX < 45;
          bool expected = was;
          if (covered) expected = rop == QY_SRCCOPY ? source.Black(srcX, srcY) : (was || source.Black(srcX, srcY));
          ASSERT_EQ(target.Black(tx, ty), expected) << x << "," << y << " src " << sx << " at " << tx << "," << ty;
        }
    }
  }
}

} // namespace
} // namespace quillory::test
