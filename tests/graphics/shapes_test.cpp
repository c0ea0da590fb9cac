// Lines, outlined rectangles and fills: the exact dots they cover.
#include "page_fixture.h"

#include <climits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace quillory::test {
namespace {

using Dots = std::set<std::pair<int, int>>;

// Classic incremental Bresenham along the major axis, end point excluded;
// dots outside the page are dropped.
Dots ReferenceLine(int x1, int y1, int x2, int y2, int width, int height) {
  Dots dots;
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  int x = x1, y = y1;
  auto put = [&] {
    // Dots are dropped one at a time and the walk itself is never clipped, so a line that enters
    // the page from outside keeps the same steps it would have on a larger page.
    if (x >= 0 && y >= 0 && x < width && y < height) dots.insert({x, y});
  };
  if (dx >= dy) {
    int error = 0; // twice the distance past the last midpoint, times dx
    for (int i = 0; i < dx; ++i) {
      put();
      x += sx;
      error += 2 * dy;
      // Stepping on equality sends an exact half onwards: (0,0) to (2,1) covers (0,0) and (1,1).
      // For (0,0) to (5,2) the error runs 4, 8, 2, 6, 0 before each subtraction is applied, with a
      // step at 8 and at 6, which gives (0,0), (1,0), (2,1), (3,1), (4,2).
      if (error >= dx) {
        y += sy;
        error -= 2 * dx;
      }
    }
  } else {
    // The same walk with the axes exchanged, for lines steeper than 45 degrees.
    int error = 0;
    for (int i = 0; i < dy; ++i) {
      put();
      y += sy;
      error += 2 * dx;
      if (error >= dy) {
        x += sx;
        error -= 2 * dy;
      }
    }
  }
  return dots;
}

TEST(Lines, EndPointIsNotPainted) {
  struct Case {
    int x1, y1, x2, y2;
    Dots expected;
  };
  // Reversing a line drops the other end, so the two directions cover different dots; a line of no
  // length covers none.
  const std::vector<Case> cases = {
      {1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
      {5, 2, 1, 2, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
      {3, 0, 3, 3, {{3, 0}, {3, 1}, {3, 2}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}}},
      {2, 2, 2, 2, {}},
      {0, 0, 1, 0, {{0, 0}}},
  };
  for (const Case& c : cases) {
    Page page(16, 8);
    EXPECT_EQ(qyDrawLine(page.dc(), c.x1, c.y1, c.x2, c.y2), 0);
    EXPECT_EQ(page.BlackDots(), c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST(Lines, MatchIncrementalBresenhamIncludingClipping) {
  // A fixed seed gives the same lines on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // The range reaches past all four sides of the 37 by 29 page, so lines that cross it, miss it or
  // lie within it all occur.
  std::uniform_int_distribution<int> coordinate(-40, 80);
  for (int bits : {1, 24}) {
    for (int n = 0; n < 400; ++n) {
      int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
      Page page(37, 29, bits);
      page.FillAll(QY_WHITE);
      qyDrawLine(page.dc(), x1, y1, x2, y2);
      ASSERT_EQ(page.BlackDots(), ReferenceLine(x1, y1, x2, y2, 37, 29))
          << bits << " bits: " << x1 << "," << y1 << " -> " << x2 << "," << y2;
    }
  }
}

TEST(Lines, ExtremeCoordinatesDrawOnlyWhatIsInside) {
  Page page(32, 32);
  // The span from INT_MIN to INT_MAX does not fit in an int.
  EXPECT_EQ(qyDrawLine(page.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0);
  EXPECT_EQ(qyDrawLine(page.dc(), INT_MAX, 5, INT_MIN, 5), 0);
  // This span of 2000000000 does fit in a 32-bit int, but twice it, as the incremental error term
  // needs, does not.
  EXPECT_EQ(qyDrawLine(page.dc(), -1000000000, -1000000000, 1000000000, 1000000000), 0);
  for (int i = 0; i < 32; ++i) {
    EXPECT_TRUE(page.Black(i, i)) << i;
    EXPECT_TRUE(page.Black(i, 5)) << i;
  }
}

TEST(Rectangles, OutlineCoversLeftToRightMinusOneAndPaintsInsideWhite) {
  for (int bits : {1, 24}) {
    Page page(20, 16, bits);
    page.FillAll(QY_BLACK);
    page.Paint(0, 0, QY_WHITE); // outside: must stay as it is
    ASSERT_EQ(qyDrawRectangle(page.dc(), 3, 2, 10, 9), 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        // Right and bottom are exclusive: edges given as 10 and 9 put the outline on column 9 and
        // row 8.
        bool inside = x >= 3 && x <= 9 && y >= 2 && y <= 8;
        bool edge = inside && (x == 3 || x == 9 || y == 2 || y == 8);
        bool expected = !inside ? !(x == 0 && y == 0) : edge;
        ASSERT_EQ(page.Black(x, y), expected) << bits << " bits at " << x << "," << y;
      }
  }
}

TEST(Rectangles, FillCoversExactlyAndKeepsItsColour) {
  struct Case {
    int bits;
    QyColor background, fill;
  };
  for (const Case& c : {Case{1, QY_WHITE, QY_BLACK}, Case{1, QY_BLACK, QY_WHITE}, Case{24, QY_WHITE, QY_RGB(0, 0, 160)},
                        Case{24, QY_BLACK, QY_WHITE}}) {
    Page page(24, 12, c.bits);
    page.FillAll(c.background);
    // Reversed edges cover the same dots.
    ASSERT_EQ(qyFillRectangle(page.dc(), 13, 9, 5, 4, c.fill), 0);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 24; ++x) {
        bool inside = x >= 5 && x < 13 && y >= 4 && y < 9;
        QyColor expected = inside ? c.fill : c.background;
        // A one-bit dot keeps no colour, only whether it is white.
        if (c.bits == 24) ASSERT_EQ(page.Color(x, y), expected) << x << "," << y;
        else ASSERT_EQ(page.Black(x, y), expected != QY_WHITE) << x << "," << y;
      }
  }
}

TEST(Rectangles, ClippedAndHarmlessOutOfRange) {
  Page page(16, 16);
  EXPECT_EQ(qyFillRectangle(page.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, QY_BLACK), 0);
  EXPECT_EQ(page.BlackDots().size(), 256u);
  // The page is all black by now, so the white inside shows up. The left and top edges fall off
  // the page and must not be moved onto its border.
  EXPECT_EQ(qyDrawRectangle(page.dc(), -5, -5, 4, 4), 0);
  EXPECT_FALSE(page.Black(2, 2)); // inside painted white
  EXPECT_TRUE(page.Black(3, 0));  // right edge column 3
  EXPECT_TRUE(page.Black(0, 3));  // bottom edge row 3
  EXPECT_TRUE(page.Black(4, 4));
  // A fill that misses the page altogether is still a success.
  EXPECT_EQ(qyFillRectangle(page.dc(), 100, 100, 200, 200, QY_WHITE), 0);
}

TEST(Contexts, WithoutABitmapDrawNowhere) {
  QyDC dc = qyCreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // A context with no bitmap accepts drawing and returns 0; only the null context at the end is an
  // error.
  EXPECT_EQ(qyDrawLine(dc, 0, 0, 10, 10), 0);
  EXPECT_EQ(qyDrawRectangle(dc, 0, 0, 10, 10), 0);
  EXPECT_EQ(qyFillRectangle(dc, 0, 0, 10, 10, QY_BLACK), 0);
  QyRect rect{0, 0, 50, 20};
  EXPECT_EQ(qyDrawText(dc, u"text", -1, &rect), 0);
  QyBitmap bitmap = qyCreateBitmap(8, 8, 1, 1);
  EXPECT_EQ(qySelectBitmap(dc, bitmap), nullptr);
  // Selecting returns the previous bitmap, and null deselects it, which is done before the bitmap
  // is deleted.
  EXPECT_EQ(qySelectBitmap(dc, nullptr), bitmap);
  qyDeleteBitmap(bitmap);
  qyDeleteDC(dc);
  EXPECT_EQ(qyDrawLine(nullptr, 0, 0, 1, 1), -1);
}

} // namespace
} // namespace quillory::test
