// A budget laid out in the file (column widths, a merged bold title, a
// bold header row repeated on every page, a wrapped note) printed from
// .ods and .xlsx on drv-pcl and drv-star-tsp, read back with the decoders.
#include "tests/vellum/office/office_printing_fixture.h"
#include "tests/vellum/page_ink.h"

using namespace quillory;
using namespace quillory::test;

namespace {

// A page of the sheet: the table's rules and the rows between them.
struct Grid {
  std::vector<Span> horizontal;
  std::vector<Span> vertical;
  // The dots of the row between horizontal rules i and i + 1, the rules left out.
  std::vector<uint8_t> Row(const decode::PageImage& page, size_t i) const {
    return std::vector<uint8_t>(page.Row(horizontal[i].last + 1), page.Row(horizontal[i + 1].first));
  }
};

Grid ReadGrid(const decode::PageImage& page) {
  Grid grid;
  grid.horizontal = HorizontalRules(page, 0, 40);
  // Under the first two rows (a merged title has no rules inside it).
  if (grid.horizontal.size() >= 3)
    grid.vertical = VerticalRules(page, grid.horizontal[2].first, grid.horizontal.back().last);
  return grid;
}

class LaidOutSheet : public OfficePrinting {
protected:
  void CheckOnPcl(const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    UsePcl();
    ASSERT_EQ(PrintSheet(name, bytes, 0, {.header = true, .gridlines = true}), 0);
    const auto pages = PclPages();
    ASSERT_GE(pages.size(), 3u); // 150 rows
    const int dpi = 300;
    std::vector<uint8_t> header;
    int dataRows = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const decode::PageImage& page = pages[p];
      const Grid grid = ReadGrid(page);
      // All ten columns side by side on every page: the row numbers' cell,
      // ten columns, and the rules around them.
      ASSERT_EQ(grid.vertical.size(), 12u);
      ASSERT_GE(grid.horizontal.size(), 4u);
      // Column A as narrow as the file makes it.
      EXPECT_NEAR(grid.vertical[2].first - grid.vertical[1].first, kLaidOutBudgetColumnA * dpi / 72, 4);
      // The header row under the column letters: under the title on the
      // first page, at the top of every other page, dot for dot the same.
      const size_t headerAt = p == 0 ? 2 : 1;
      const std::vector<uint8_t> row = grid.Row(page, headerAt);
      if (p == 0) {
        header = row;
        EXPECT_FALSE(std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0; }));
      } else {
        EXPECT_EQ(row, header);
      }
      dataRows += static_cast<int>(grid.horizontal.size()) - 2 - static_cast<int>(headerAt);
      if (p > 0) continue;

      // The title: one cell over all ten columns, its text whole, clear of
      // the cell's right edge (not cut there) and wider than two fifths of
      // the page.
      const Span titleBand{grid.horizontal[1].last + 1, grid.horizontal[2].first - 1};
      const auto titleRules = VerticalRules(page, titleBand.first, titleBand.last);
      ASSERT_EQ(titleRules.size(), 3u); // the left edge, after the row number, the right edge
      Span title{-1, -1};
      for (int y = titleBand.first; y <= titleBand.last; ++y)
        for (int x = titleRules[1].last + 1; x < titleRules[2].first; ++x)
          if (page.Dot(x, y)) {
            if (title.first < 0 || x < title.first) title.first = x;
            title.last = std::max(title.last, x);
          }
      EXPECT_GT(title.last - title.first, page.width * 2 / 5);
      EXPECT_LT(title.last, titleRules[2].first - 20);

      // The wrapped note: its words on several lines inside column J of
      // row 3, the row as tall as they are.
      const Span noteBand{grid.horizontal[3].last + 1, grid.horizontal[4].first - 1};
      const auto lines = InkBands(page, noteBand.first, noteBand.last + 1, grid.vertical[10].last + 1, grid.vertical[11].first);
      EXPECT_GE(lines.size(), 3u);
      const int plainRow = grid.horizontal[5].first - grid.horizontal[4].last;
      EXPECT_GT(noteBand.last - noteBand.first, 2 * plainRow);
    }
    EXPECT_EQ(dataRows, 148); // every row after the title and the header, each once
  }
};

TEST_F(LaidOutSheet, OnPclTheFileLayoutPrintsWithTheHeaderRowOnEveryPage) {
  CheckOnPcl("budget.ods", WriteLaidOutBudgetOds());
  CheckOnPcl("budget.xlsx", WriteLaidOutBudgetXlsx());
}

TEST_F(LaidOutSheet, OnAReceiptPrinterASheetThatAsksToFitThePageWidthIsScaledDownToIt) {
  UseStar(); // 72 mm of print on an 80 mm roll
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"fit.ods", WriteLaidOutBudgetOds(true)},
                                    {"fit.xlsx", WriteLaidOutBudgetXlsx(true)}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(PrintSheet(name, bytes, 0, {.header = true, .gridlines = true}), 0);
    const auto pages = StarPages();
    ASSERT_FALSE(pages.empty());
    for (const auto& page : pages) {
      const Grid grid = ReadGrid(page);
      ASSERT_EQ(grid.vertical.size(), 12u); // all ten columns across the roll
      EXPECT_LE(grid.vertical.back().last, page.width);
    }
    // Without fit-to-width the columns go on over more pages.
    ASSERT_EQ(PrintSheet(name, name == "fit.ods" ? WriteLaidOutBudgetOds() : WriteLaidOutBudgetXlsx(), 0,
                         {.header = true, .gridlines = true}),
              0);
    const auto unscaled = StarPages();
    ASSERT_FALSE(unscaled.empty());
    EXPECT_LT(ReadGrid(unscaled[0]).vertical.size(), 12u);
  }
}

} // namespace
