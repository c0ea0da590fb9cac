// Sheets printed through CVellumDoc::Print(sheet, ...): as fixed columns of
// text on the line printer, as a drawn table on drv-pcl read back with the
// PCL decoder.
#include "tests/vellum/office/office_printing_fixture.h"
#include "tests/vellum/page_ink.h"

#include <algorithm>
#include <map>
#include <set>

using namespace quillory;
using namespace quillory::test;

namespace {

// One printed page of a sheet on the line printer.
struct TextSheetPage {
  std::vector<std::string> header;  // lines over the table
  std::vector<std::string> letters; // column letters, left to right
  std::vector<int> rows;            // row numbers, top to bottom
  std::map<std::pair<int, std::string>, std::string> cells; // (row, letters) -> the cell as printed
  std::set<size_t> barColumns;      // where the '|' stand on the table's lines
};

TextSheetPage ReadTextPage(const std::vector<std::string>& lines) {
  TextSheetPage page;
  bool inTable = false;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line[0] == '+') {
      inTable = true;
      continue;
    }
    if (line[0] != '|') {
      if (!inTable) page.header.push_back(line);
      continue;
    }
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == '|') page.barColumns.insert(i);
    const std::vector<std::string> cells = SplitCells(line);
    if (page.letters.empty()) {
      for (size_t c = 1; c < cells.size(); ++c) page.letters.push_back(Trim(cells[c]));
      continue;
    }
    const int row = std::stoi(Trim(cells.at(0)));
    page.rows.push_back(row);
    for (size_t c = 1; c < cells.size() && c - 1 < page.letters.size(); ++c)
      page.cells[{row, page.letters[c - 1]}] = cells[c];
  }
  return page;
}

class SheetPrinting : public OfficePrinting {};

TEST_F(SheetPrinting, TheLinePrinterPrintsEveryCellAsShownInAlignedColumnsDownThenAcross) {
  UseLinePrinter(); // 79 characters a line, 60 lines a page
  const Book book = BudgetBook();
  ASSERT_EQ(PrintSheet("book.xlsx", WriteXlsx(book), 0, {.header = true, .gridlines = true}), 0);
  std::vector<TextSheetPage> pages;
  for (const auto& lines : TextPages()) pages.push_back(ReadTextPage(lines));
  ASSERT_GE(pages.size(), 4u); // 120 rows of 8 columns do not fit 79 characters by 60 lines

  // The rows go on down the pages, then the columns that did not fit
  // follow on the next pages, down the rows again, as spreadsheet programs
  // print.
  std::vector<std::vector<size_t>> bands; // pages of the same columns, in order
  for (size_t p = 0; p < pages.size(); ++p) {
    if (bands.empty() || pages[p].letters != pages[bands.back().front()].letters) bands.emplace_back();
    bands.back().push_back(p);
  }
  ASSERT_GE(bands.size(), 2u);
  std::map<std::pair<int, std::string>, std::string> printed;
  std::vector<std::string> letters;
  int nextRow = 1;
  for (const auto& band : bands) {
    EXPECT_EQ(band.size(), bands[0].size());
    letters.insert(letters.end(), pages[band[0]].letters.begin(), pages[band[0]].letters.end());
    nextRow = 1;
    for (size_t i = 0; i < band.size(); ++i) {
      const TextSheetPage& page = pages[band[i]];
      SCOPED_TRACE("page " + std::to_string(band[i] + 1));
      EXPECT_EQ(page.rows, pages[bands[0][i]].rows); // the same rows on the same page of every band
      // The sheet's name, centred, over the table on every page.
      ASSERT_EQ(page.header.size(), 1u);
      EXPECT_EQ(Trim(page.header[0]), "Budget");
      EXPECT_NEAR(static_cast<double>(page.header[0].find('B')), (79 - 6) / 2.0, 1.0);
      // One set of '|' positions for all the page's lines: aligned columns,
      // within the line.
      EXPECT_EQ(page.barColumns.size(), page.letters.size() + 2);
      EXPECT_LT(*page.barColumns.rbegin(), 79u);
      printed.insert(page.cells.begin(), page.cells.end());
      ASSERT_FALSE(page.rows.empty());
      EXPECT_EQ(page.rows.front(), nextRow);
      for (size_t r = 1; r < page.rows.size(); ++r) EXPECT_EQ(page.rows[r], page.rows[r - 1] + 1);
      nextRow = page.rows.back() + 1;
      // Its number at its foot.
      const std::vector<std::string> lines = TextPages()[band[i]];
      EXPECT_EQ(Trim(lines.back()), "Page " + std::to_string(band[i] + 1));
    }
    EXPECT_EQ(nextRow, 121);
  }
  EXPECT_EQ(letters, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H"}));
  // A printer that takes text has no orientation: landscape prints the same.
  const std::string upright = Output();
  std::filesystem::remove(root_.File("Testout.txt"));
  ASSERT_EQ(PrintSheet("book.xlsx", WriteXlsx(book), 0, {.header = true, .gridlines = true, .landscape = true}), 0);
  EXPECT_EQ(Output(), upright);

  // Each cell shows what the spreadsheet program shows (a formula its
  // result); numbers and dates stand to the right, text to the left.
  const BookSheet& sheet = book.sheets[0];
  for (size_t r = 0; r < sheet.rows.size(); ++r)
    for (size_t c = 0; c < 8; ++c) {
      const auto key = std::make_pair(static_cast<int>(r + 1), ColumnName(static_cast<int>(c)));
      ASSERT_TRUE(printed.count(key)) << key.second << key.first;
      const std::string& cell = printed[key];
      const auto& expected = c < sheet.rows[r].size() ? sheet.rows[r][c] : std::nullopt;
      if (!expected) {
        EXPECT_EQ(Trim(cell), "") << key.second << key.first;
        continue;
      }
      const bool text = expected->kind == BookCell::Kind::kText;
      EXPECT_EQ(Trim(cell), text ? expected->text : expected->shown) << key.second << key.first;
      if (text)
        EXPECT_EQ(cell.find_first_not_of(' '), 1u) << key.second << key.first;
      else
        EXPECT_EQ(cell.find_last_not_of(' '), cell.size() - 2) << key.second << key.first;
    }
}

// The ink of a page of a sheet printed on drv-pcl with gridlines.
struct DrawnTable {
  std::vector<Span> horizontal; // the rules over, between and under the rows
  std::vector<Span> vertical;   // the rules left of, between and right of the cells
  std::vector<Span> above;      // ink bands over the table
};

DrawnTable ReadDrawnTable(const decode::PageImage& page) {
  DrawnTable table;
  // The table stands at the left edge: its rules are the rows black from
  // the left edge on.
  table.horizontal = HorizontalRules(page, 0, 60);
  if (table.horizontal.empty()) return table;
  table.vertical = VerticalRules(page, table.horizontal.front().first, table.horizontal.back().last);
  table.above = InkBands(page, 0, table.horizontal.front().first);
  return table;
}

TEST_F(SheetPrinting, OnAGraphicalPrinterTheGridFramesEveryCellTheSheetNameHeadsAndItsNumberEndsEveryPage) {
  UsePcl();
  // 120 rows of 20 columns: too wide and too long for one page.
  ASSERT_EQ(PrintSheet("grid.ods", WriteOds(Book{{GridSheet("Grid", 120, 20)}}), 0, {.header = true, .gridlines = true}),
            0);
  const auto pages = PclPages();
  ASSERT_GE(pages.size(), 3u);
  std::vector<uint8_t> firstHeader;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const decode::PageImage& page = pages[p];
    const DrawnTable table = ReadDrawnTable(page);
    ASSERT_GE(table.horizontal.size(), 3u);
    ASSERT_GE(table.vertical.size(), 3u);
    // The row numbers' cell and at least one column of the sheet, closed on the right.
    EXPECT_LE(table.vertical.front().first, 1);
    EXPECT_LE(table.vertical.back().last, page.width);
    // Every dot inside the table is a rule or text clear of the rules.
    const int top = table.horizontal.front().first, bottom = table.horizontal.back().last;
    auto onRule = [](const std::vector<Span>& rules, int v) {
      return std::any_of(rules.begin(), rules.end(), [v](const Span& s) { return v >= s.first && v <= s.last; });
    };
    for (int y = top; y <= bottom; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.Dot(x, y) && !onRule(table.horizontal, y) && !onRule(table.vertical, x)) {
          ASSERT_LT(x, table.vertical.back().first) << x << "," << y;
        }
    // The sheet's name: one line over the table, centred, the same on every page.
    ASSERT_EQ(table.above.size(), 1u);
    const Span name = InkColumns(page, table.above[0].first, table.above[0].last);
    EXPECT_NEAR((name.first + name.last) / 2, page.width / 2, 12);
    std::vector<uint8_t> header(page.Row(table.above[0].first), page.Row(table.above[0].last + 1));
    if (p == 0)
      firstHeader = header;
    else
      EXPECT_EQ(header, firstHeader);
    // The page number under the table.
    EXPECT_EQ(InkBands(page, bottom + 1).size(), 1u);
  }
  // The pages go down the rows first, as spreadsheet programs print: the
  // first pages hold the first columns of all 120 rows, each as many
  // columns; the next ones the next columns.
  size_t down = 0;
  int rows = 0;
  while (down < pages.size() && rows < 120) rows += static_cast<int>(ReadDrawnTable(pages[down++]).horizontal.size()) - 2;
  EXPECT_EQ(rows, 120);
  ASSERT_GE(down, 2u);
  ASSERT_EQ(pages.size() % down, 0u);
  int columns = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    const int here = static_cast<int>(ReadDrawnTable(pages[p]).vertical.size()) - 2;
    EXPECT_EQ(here, static_cast<int>(ReadDrawnTable(pages[p - p % down]).vertical.size()) - 2) << p;
    if (p % down == 0) columns += here;
  }
  EXPECT_EQ(columns, 20);
  EXPECT_GE(pages.size() / down, 2u);
}

// The page as it lies when turned a quarter round, one way or the other.
decode::PageImage Turned(const decode::PageImage& page, bool clockwise) {
  decode::PageImage out;
  decode::PageImage::Make(page.height, page.width, &out);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.Dot(x, y)) clockwise ? out.SetDot(page.height - 1 - y, x) : out.SetDot(y, page.width - 1 - x);
  return out;
}

TEST_F(SheetPrinting, LandscapeTurnsThePageAndWithoutGridOrHeaderOnlyTheCellsPrint) {
  UsePcl();
  const std::string book = WriteXlsx(Book{{GridSheet("Grid", 40, 20)}});
  ASSERT_EQ(PrintSheet("grid.xlsx", book, 0, {.gridlines = true}), 0);
  const auto upright = PclPages();
  ASSERT_FALSE(upright.empty());
  const size_t uprightColumns = ReadDrawnTable(upright[0]).vertical.size();
  ASSERT_GE(uprightColumns, 3u);
  std::filesystem::remove(root_.File("Testout.txt"));

  ASSERT_EQ(PrintSheet("grid.xlsx", book, 0, {.gridlines = true, .landscape = true}), 0);
  const auto turned = PclPages();
  ASSERT_FALSE(turned.empty());
  // The printer sends the page as the paper goes through; turned back, the
  // table lies across the longer side and takes more columns.
  EXPECT_LT(turned[0].width, turned[0].height);
  size_t landscapeColumns = 0;
  for (bool clockwise : {false, true}) {
    const decode::PageImage lying = Turned(turned[0], clockwise);
    landscapeColumns = std::max(landscapeColumns, ReadDrawnTable(lying).vertical.size());
  }
  EXPECT_GT(landscapeColumns, uprightColumns);
  std::filesystem::remove(root_.File("Testout.txt"));

  ASSERT_EQ(PrintSheet("book.xlsx", WriteXlsx(BudgetBook()), 1, {}), 0); // Notes, no header, no grid
  const auto plain = PclPages();
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(HorizontalRules(plain[0], 0, 60).empty());
  // Four lines: the column letter and the three notes, the first at the top.
  const auto bands = InkBands(plain[0]);
  EXPECT_EQ(bands.size(), 4u);
  EXPECT_LT(bands.front().first, 30);
}

TEST_F(SheetPrinting, AHugeCellIsCutAtItsColumnAndAWideNumberShowsAsHashes) {
  UseLinePrinter();
  const std::string field(1 << 20, 'x');
  ASSERT_EQ(PrintSheet("wide.csv", "Name,Code\n\"" + field + "\",ok\n", 0, {.gridlines = true}), 0);
  auto pages = TextPages();
  ASSERT_EQ(pages.size(), 1u);
  TextSheetPage page = ReadTextPage(pages[0]);
  EXPECT_EQ(page.letters, (std::vector<std::string>{"A", "B"}));
  const std::string name = Trim(page.cells.at({2, "A"}));
  EXPECT_GE(name.size(), 20u);
  EXPECT_EQ(name, std::string(name.size(), 'x'));
  EXPECT_EQ(Trim(page.cells.at({2, "B"})), "ok");
  for (const auto& line : pages[0]) EXPECT_LE(line.size(), 79u);
  std::filesystem::remove(root_.File("Testout.txt"));

  BookSheet numbers{"Numbers", {}};
  numbers.rows.push_back({NumberCell(1e80, "#,##0.00", ""), NumberCell(12.5, "0.00", "12.50")});
  ASSERT_EQ(PrintSheet("numbers.xlsx", WriteXlsx(Book{{numbers}}), 0, {.gridlines = true}), 0);
  pages = TextPages();
  ASSERT_EQ(pages.size(), 1u);
  page = ReadTextPage(pages[0]);
  const std::string hashes = Trim(page.cells.at({1, "A"}));
  EXPECT_GE(hashes.size(), 20u);
  EXPECT_EQ(hashes, std::string(hashes.size(), '#'));
  EXPECT_EQ(Trim(page.cells.at({1, "B"})), "12.50");
  std::filesystem::remove(root_.File("Testout.txt"));

  // Columns that all fit the page are not cut, however wide one of them is.
  const std::string note = "A note of fifty characters that fits the 79 chars.";
  BookSheet notes{"Notes", {}};
  notes.rows.push_back({TextCell(note), TextCell("x")});
  ASSERT_EQ(PrintSheet("notes.ods", WriteOds(Book{{notes}}), 0, {.gridlines = true}), 0);
  pages = TextPages();
  ASSERT_EQ(pages.size(), 1u);
  page = ReadTextPage(pages[0]);
  EXPECT_EQ(Trim(page.cells.at({1, "A"})), note);
  EXPECT_EQ(Trim(page.cells.at({1, "B"})), "x");
}

TEST_F(SheetPrinting, PagesThatWouldHoldNoCellAreLeftOut) {
  UseLinePrinter();
  BookSheet sheet{"Far", {}};
  sheet.rows.resize(5000);
  sheet.rows[0] = {TextCell("first")};
  sheet.rows[4999].resize(26);
  sheet.rows[4999][25] = TextCell("last");
  ASSERT_EQ(PrintSheet("far.xlsx", WriteXlsx(Book{{sheet}}), 0, {.gridlines = true}), 0);
  const auto pages = TextPages();
  ASSERT_EQ(pages.size(), 2u);
  const TextSheetPage top = ReadTextPage(pages[0]), bottom = ReadTextPage(pages[1]);
  ASSERT_FALSE(top.rows.empty());
  EXPECT_EQ(top.rows.front(), 1);
  EXPECT_EQ(top.letters.front(), "A");
  EXPECT_EQ(Trim(top.cells.at({1, "A"})), "first");
  EXPECT_EQ(bottom.rows.back(), 5000);
  EXPECT_EQ(bottom.letters.back(), "Z");
  EXPECT_EQ(Trim(bottom.cells.at({5000, "Z"})), "last");
}

TEST_F(SheetPrinting, ALineBreakInsideACellStartsALineOfItsOwnAndTheRowGrows) {
  UseLinePrinter();
  // A quoted CSV field over three lines (both kinds of line end), then a
  // plain row; long enough that the rows of several lines run onto a second
  // page, where no row may be cut.
  std::string csv = "Name,Address,Town\r\n";
  for (int i = 1; i <= 30; ++i)
    csv += "Shop " + std::to_string(i) + ",\"1 High St\r\nUnit " + std::to_string(i) + "\nBack door\",Malmo\r\n";
  ASSERT_EQ(PrintSheet("shops.csv", csv, 0, {.gridlines = true}), 0);
  const auto pages = TextPages();
  ASSERT_GE(pages.size(), 2u);
  std::vector<std::string> lines;
  for (const auto& page : pages) lines.insert(lines.end(), page.begin(), page.end());
  // Row 2 holds the first shop: its address on three lines of column B,
  // its name and town on the first of them.
  size_t first = 0;
  while (first < lines.size() && lines[first].find("Shop 1 ") == std::string::npos) ++first;
  ASSERT_LT(first + 2, lines.size());
  auto cells = [&](size_t at) { return SplitCells(lines[at]); };
  EXPECT_EQ(Trim(cells(first).at(2)), "1 High St");
  EXPECT_EQ(Trim(cells(first).at(3)), "Malmo");
  EXPECT_EQ(Trim(cells(first + 1).at(2)), "Unit 1");
  EXPECT_EQ(Trim(cells(first + 1).at(1)), "");
  EXPECT_EQ(Trim(cells(first + 2).at(2)), "Back door");
  // Every shop's three lines stand together on one page.
  for (const auto& page : pages)
    for (size_t i = 0; i < page.size(); ++i)
      if (page[i].find("| Shop ") != std::string::npos) {
        ASSERT_LT(i + 2, page.size());
        EXPECT_NE(page[i + 2].find("Back door"), std::string::npos) << page[i];
      }
}

TEST_F(SheetPrinting, HiddenRowsAndColumnsAreLeftOutAndTheTitleColumnsPageOrderAndPrintRangeAreTheFilesOwn) {
  UseLinePrinter();
  // Column A the title column, B hidden, C to N numbers; row 5 hidden; the
  // page style prints across the columns first; the print range ends at
  // row 64 of 70. Two bands of rows, and the columns do not fit 79
  // characters.
  std::string rows;
  for (int r = 1; r <= 70; ++r) {
    rows += std::string("<table:table-row") + (r == 5 ? " table:visibility=\"collapse\"" : "") + ">";
    rows += "<table:table-cell office:value-type=\"string\"><text:p>Name " + std::to_string(r) + "</text:p></table:table-cell>";
    rows += "<table:table-cell office:value-type=\"string\"><text:p>secret</text:p></table:table-cell>";
    for (int c = 0; c < 12; ++c)
      rows += "<table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(r * 100 + c) +
              "\"><text:p>x</text:p></table:table-cell>";
    rows += "</table:table-row>";
  }
  const std::string ns = OdsNamespaces();
  const std::string content =
      "<office:document-content " + ns + "><office:automatic-styles><style:style style:name=\"ta1\" "
      "style:family=\"table\" style:master-page-name=\"Default\"/></office:automatic-styles><office:body>"
      "<office:spreadsheet><table:table table:name=\"Wide\" table:style-name=\"ta1\" "
      "table:print-ranges=\"Wide.A1:Wide.N64\"><table:table-header-columns>"
      "<table:table-column/></table:table-header-columns><table:table-column table:visibility=\"collapse\"/>"
      "<table:table-column table:number-columns-repeated=\"12\"/>" + rows +
      "</table:table></office:spreadsheet></office:body></office:document-content>";
  const std::string styles =
      "<office:document-styles " + ns + "><office:automatic-styles><style:page-layout style:name=\"pm1\">"
      "<style:page-layout-properties style:print-page-order=\"ltr\"/></style:page-layout></office:automatic-styles>"
      "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"pm1\"/>"
      "</office:master-styles></office:document-styles>";
  ASSERT_EQ(PrintSheet("wide.ods", MakeOds(content, styles), 0, {.gridlines = true}), 0);
  std::vector<TextSheetPage> pages;
  for (const auto& lines : TextPages()) pages.push_back(ReadTextPage(lines));
  ASSERT_GE(pages.size(), 4u);
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    ASSERT_FALSE(pages[p].letters.empty());
    EXPECT_EQ(pages[p].letters.front(), "A"); // the title column on every page
    EXPECT_EQ(std::count(pages[p].letters.begin(), pages[p].letters.end(), "B"), 0);
    EXPECT_EQ(std::count(pages[p].rows.begin(), pages[p].rows.end(), 5), 0);
    for (int row : pages[p].rows) EXPECT_EQ(Trim(pages[p].cells.at({row, "A"})), "Name " + std::to_string(row));
  }
  // Across first: the second page holds the first page's rows, further
  // columns.
  EXPECT_EQ(pages[1].rows, pages[0].rows);
  EXPECT_NE(pages[1].letters, pages[0].letters);
  EXPECT_EQ(pages[0].rows.front(), 1);
  EXPECT_EQ(pages[0].rows[4], 6); // row 5 left out
  EXPECT_EQ(pages.back().rows.back(), 64); // the print range's last row
}

TEST_F(SheetPrinting, ASheetThatCannotBePrintedGivesItsResultAndPrintsNothing) {
  UsePcl();
  const std::string book = WriteOds(BudgetBook());
  Book withEmpty = BudgetBook();
  withEmpty.sheets.push_back(BookSheet{"Empty", {}});
  const struct {
    std::string name;
    std::string bytes;
    int sheet;
    int result;
  } cases[] = {
      {"book.ods", book, -1, 8},           // nothing selected
      {"book.ods", book, 2, 8},            // past the last sheet
      {"book.ods", book, 1 << 30, 8},
      {"empty-sheet.ods", WriteOds(withEmpty), 2, 8},
      {"empty.csv", "", 0, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintSheet(c.name, c.bytes, c.sheet, {.header = true}), c.result) << c.name << " " << c.sheet;
    EXPECT_FALSE(Printed()) << c.name << " " << c.sheet;
  }
}

} // namespace
