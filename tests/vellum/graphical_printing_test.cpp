// Reports on a graphical printer (drv-pcl on the file port), read back from
// the PCL stream with the independent decoder: where the ink lands.
#include "platform/prompt.h"
#include "tests/vellum/page_ink.h"
#include "tests/vellum/report_printing_fixture.h"

using namespace quillory;
using namespace quillory::test;

namespace {

constexpr int kPageWidth = 2400;   // Letter at 300 dpi, no margin
constexpr int kPageHeight = 3120;

class GraphicalPrinting : public ReportPrinting {
protected:
  void SetUp() override { UsePcl(); }
};

TEST_F(GraphicalPrinting, ParagraphsAreAlignedLeftCentredAndRight) {
  ASSERT_EQ(Print("<p>MMMM</p><p align=\"center\">MMMM</p><p align=\"right\">MMMM</p>"), 0);
  auto pages = PclPages();
  ASSERT_EQ(pages.size(), 1u);
  auto bands = InkBands(pages[0]);
  ASSERT_EQ(bands.size(), 3u);
  Span left = InkColumns(pages[0], bands[0].first, bands[0].last);
  Span centre = InkColumns(pages[0], bands[1].first, bands[1].last);
  Span right = InkColumns(pages[0], bands[2].first, bands[2].last);
  EXPECT_LE(left.first, 10);
  EXPECT_NEAR((centre.first + centre.last) / 2, kPageWidth / 2, 10);
  EXPECT_GE(right.last, kPageWidth - 10);
  // The same text: the same width wherever it stands.
  EXPECT_NEAR(centre.last - centre.first, left.last - left.first, 2);
  EXPECT_NEAR(right.last - right.first, left.last - left.first, 2);
}

TEST_F(GraphicalPrinting, CellTextStaysInsideItsColumnBetweenTheDrawnBorders) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "MMMM ";
  ASSERT_EQ(Print("<table border=\"1\"><tr><td width=\"30%\">" + words + "</td><td width=\"70%\"></td></tr></table>"), 0);
  auto pages = PclPages();
  ASSERT_EQ(pages.size(), 1u);
  const decode::PageImage& page = pages[0];
  auto horizontal = HorizontalRules(page, 0, kPageWidth);
  ASSERT_EQ(horizontal.size(), 2u); // over and under the row
  const int top = horizontal[0].first, bottom = horizontal[1].last;
  auto vertical = VerticalRules(page, top, bottom);
  ASSERT_EQ(vertical.size(), 3u); // the left edge, between the cells, the right edge
  EXPECT_LE(vertical[0].first, 1);
  EXPECT_NEAR(vertical[1].first, kPageWidth * 30 / 100, 6);
  EXPECT_GE(vertical[2].last, kPageWidth - 2);
  // Every other dot is text of the first cell, strictly inside its rules.
  int textDots = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      if (!page.Dot(x, y)) continue;
      const bool onRule = (y >= top && y <= horizontal[0].last) || (y >= horizontal[1].first && y <= bottom) ||
                          std::any_of(vertical.begin(), vertical.end(), [x](const Span& s) { return x >= s.first && x <= s.last; });
      if (onRule) continue;
      ++textDots;
      ASSERT_GT(x, vertical[0].last) << x << "," << y;
      ASSERT_LT(x, vertical[1].first) << x << "," << y;
      ASSERT_GT(y, horizontal[0].last) << x << "," << y;
      ASSERT_LT(y, horizontal[1].first) << x << "," << y;
    }
  EXPECT_GT(textDots, 1000);
  // The text was wrapped into several lines inside the cell.
  EXPECT_GT(InkBands(page, horizontal[0].last + 1, horizontal[1].first, vertical[0].last + 1, vertical[1].first).size(),
            3u);
}

TEST_F(GraphicalPrinting, ALongTableGoesOnOverPagesWithNoRowCut) {
  std::string markup = "<table border=\"1\" width=\"60%\">";
  const int rows = 150;
  for (int i = 0; i < rows; ++i) markup += "<tr><td>Row " + std::to_string(i) + "</td><td>x</td></tr>";
  ASSERT_EQ(Print(markup + "</table>"), 0);
  auto pages = PclPages();
  ASSERT_GE(pages.size(), 2u);
  int rowsSeen = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    const decode::PageImage& page = pages[p];
    auto rules = HorizontalRules(page, 0, kPageWidth * 60 / 100 - 4);
    ASSERT_GE(rules.size(), 2u) << "page " << p;
    auto bands = InkBands(page);
    // The table's part on each page starts and ends with a rule: every row
    // on the page is closed over and under.
    EXPECT_EQ(bands.front().first, rules.front().first) << "page " << p;
    EXPECT_EQ(bands.back().last, rules.back().last) << "page " << p;
    // Between two rules lies exactly one line of text.
    for (size_t r = 0; r + 1 < rules.size(); ++r) {
      EXPECT_EQ(InkBands(page, rules[r].last + 1, rules[r + 1].first).size(), 1u) << "page " << p << " row " << r;
    }
    rowsSeen += static_cast<int>(rules.size()) - 1;
    if (p + 1 < pages.size()) {
      EXPECT_GT(rules.back().last, kPageHeight - 120) << "page " << p << " is full";
    }
  }
  EXPECT_EQ(rowsSeen, rows);
}

TEST_F(GraphicalPrinting, TheHeaderAndFooterArePrintedOnEveryPage) {
  std::string markup = "<PAGEHEADER><p align=\"center\"><b>HEADER LINE</b></p></PAGEHEADER>"
                       "<PAGEFOOTER><p align=\"right\">FOOTER</p></PAGEFOOTER>";
  for (int i = 0; i < 150; ++i) markup += "<p>Body line " + std::to_string(i) + "</p>";
  ASSERT_EQ(Print(markup), 0);
  auto pages = PclPages();
  ASSERT_GE(pages.size(), 3u);
  std::vector<uint8_t> firstHeader, firstFooter;
  for (size_t p = 0; p < pages.size(); ++p) {
    auto bands = InkBands(pages[p]);
    ASSERT_GE(bands.size(), 3u);
    const Span header = bands.front(), footer = bands.back();
    Span headerColumns = InkColumns(pages[p], header.first, header.last);
    EXPECT_LT(header.first, 20) << "page " << p;
    EXPECT_NEAR((headerColumns.first + headerColumns.last) / 2, kPageWidth / 2, 10);
    EXPECT_GT(footer.last, kPageHeight - 20) << "page " << p;
    EXPECT_GE(InkColumns(pages[p], footer.first, footer.last).last, kPageWidth - 10);
    // The same header and footer, dot for dot, on every page.
    std::vector<uint8_t> h(pages[p].Row(header.first), pages[p].Row(header.last + 1));
    std::vector<uint8_t> f(pages[p].Row(footer.first), pages[p].Row(footer.last + 1));
    if (p == 0) {
      firstHeader = h;
      firstFooter = f;
    }
    EXPECT_EQ(h, firstHeader) << "page " << p;
    EXPECT_EQ(f, firstFooter) << "page " << p;
    // The body keeps clear of both.
    EXPECT_GT(bands[1].first, header.last + 20);
    EXPECT_LT(bands[bands.size() - 2].last, footer.first - 20);
  }
}

TEST_F(GraphicalPrinting, PageBreaksAndCopies) {
  const std::string markup = "<p>one</p><pagebreak><p>two</p><pagebreak>";
  ASSERT_EQ(Print(markup), 0);
  auto pages = PclPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_FALSE(pages[0].IsBlank());
  EXPECT_FALSE(pages[1].IsBlank());

  ASSERT_EQ(Print(markup, u"<NUMCOPIES=3>"), 0);
  auto copies = PclPages();
  ASSERT_EQ(copies.size(), 6u);
  for (size_t i = 0; i < copies.size(); ++i) EXPECT_TRUE(SameInk(copies[i], pages[i % 2])) << i;
}

struct PromptAnswer {
  int calls = 0;
  int answer = 0; // 0: cancel
  int offered = 0;
  static int Hook(void* user, const WCHAR*, const WCHAR*, int defaultValue, int, int, int* value) {
    auto* self = static_cast<PromptAnswer*>(user);
    ++self->calls;
    self->offered = defaultValue;
    if (!self->answer) return 0;
    *value = self->answer;
    return 1;
  }
};

TEST_F(GraphicalPrinting, AskedForTheNumberOfCopies) {
  PromptAnswer prompt{.answer = 2};
  qySetPromptNumberHook(&PromptAnswer::Hook, &prompt);
  EXPECT_EQ(Print("<p>x</p>", u"<PROMPTNUMCOPIES=TRUE>"), 0);
  EXPECT_EQ(prompt.calls, 1);
  EXPECT_EQ(prompt.offered, 1);
  EXPECT_EQ(PclPages().size(), 2u);

  // Cancelled: nothing reaches the printer.
  std::filesystem::remove(root_.File("Testout.txt"));
  prompt.answer = 0;
  EXPECT_EQ(Print("<p>x</p>", u"<promptnumcopies=true>"), 105);
  EXPECT_FALSE(Printed());
  qySetPromptNumberHook(nullptr, nullptr);

  // Without anyone to ask, one copy.
  EXPECT_EQ(Print("<p>x</p>", u"<PROMPTNUMCOPIES=TRUE>"), 0);
  EXPECT_EQ(PclPages().size(), 1u);
}

} // namespace
