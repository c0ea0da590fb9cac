// Layout with a fixed-pitch measurer: where lines, cells, rules and
// pictures land, and how the body flows over pages.
#include "platform/text.h"
#include "tests/vellum/fixed_pitch_measurer.h"
#include "vellum/layout/page_layout.h"
#include "vellum/markup/markup_parser.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillory;
using namespace quillory::test;
using namespace quillory::vellum;

namespace {

// Lays markup out on pages of the given size; 10 units a character, lines
// of 20 (the default font is 10 points), rules 2, cell padding 3.
std::vector<Page> Lay(std::string_view markup, int width, int height, FixedPitchMeasurer* measurer = nullptr) {
  FixedPitchMeasurer fixed;
  if (!measurer) measurer = &fixed;
  LayoutSettings settings = GraphicalLayout(width, height, 300);
  settings.rule = 2;
  settings.cellPaddingX = 3;
  settings.cellPaddingY = 3;
  settings.sectionGap = 10;
  ByteReader scan(markup);
  DocumentFrame frame = ScanDocumentFrame(scan);
  ByteReader read(markup);
  MarkupBody body(read);
  PageCollector pages;
  PageLayout layout(*measurer, settings, frame, pages);
  EXPECT_EQ(layout.Run(body), 0);
  return pages.pages;
}

// The texts of a page as "x,y:text", in the order laid out.
std::vector<std::string> Texts(const Page& page) {
  std::vector<std::string> out;
  for (const auto& item : page.items)
    if (auto* t = std::get_if<TextItem>(&item.value))
      out.push_back(std::to_string(t->x) + "," + std::to_string(t->y) + ":" + ToUtf8(t->text));
  return out;
}

std::vector<RuleItem> Rules(const Page& page) {
  std::vector<RuleItem> out;
  for (const auto& item : page.items)
    if (auto* r = std::get_if<RuleItem>(&item.value)) out.push_back(*r);
  return out;
}

using Lines = std::vector<std::string>;

TEST(Layout, ParagraphsWrapAtSpacesAndAlign) {
  struct Case {
    const char* markup;
    Lines lines;
  } cases[] = {
      {"<p>hello</p><p align=center>hello</p><p align=right>hello</p>", {"0,0:hello", "75,20:hello", "150,40:hello"}},
      {"<p>aaa bbb ccc ddddddddd</p>", {"0,0:aaa bbb ccc", "0,20:ddddddddd"}},
      {"<p>  indented and a word too long for one line: abcdefghijklmnopqrstuvwxyz</p>",
       {"0,0:  indented and a", "0,20:word too long for", "0,40:one line:", "0,60:abcdefghijklmnopqrst", "0,80:uvwxyz"}},
      {"<p align=right>right side wraps here</p>", {"40,0:right side wraps", "160,20:here"}},
      {"<p>a<br>  b<br><br>c</p>", {"0,0:a", "0,20:  b", "0,60:c"}},
      {"<p>x</p><br><p></p><p>y</p>", {"0,0:x", "0,60:y"}},
      {"<p><font pts=20>Big</font> small</p><p>next</p>", {"0,0:Big", "30,20: small", "0,40:next"}},
  };
  for (const auto& c : cases) {
    auto pages = Lay(c.markup, 200, 1000);
    ASSERT_EQ(pages.size(), 1u) << c.markup;
    EXPECT_EQ(Texts(pages[0]), c.lines) << c.markup;
  }
}

TEST(Layout, LinesBreakOnlyWhereTheUnicodeRulesAllow) {
  // 10 units a character: a line of 100 holds ten.
  struct Case {
    const char* markup;
    Lines lines;
  } cases[] = {
      // After a hyphen, with no space.
      {"<p>a well-known case</p>", {"0,0:a well-", "0,20:known case"}},
      // Never inside a number: "24.50" and "1,234.00" move whole.
      {"<p>Price: 24.50 1,234.00</p>", {"0,0:Price:", "0,20:24.50", "0,40:1,234.00"}},
      // Between ideographs, which have no spaces (markup text is in the
      // code page, so they come as character references).
      {"<p>&#26085;&#26412;&#35486;&#12398;&#25991;&#31456;&#12434;&#26360;&#12367;&#12371;&#12392;</p>",
       {"0,0:\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x82\x92"
        "\xE6\x9B\xB8\xE3\x81\x8F\xE3\x81\x93",
        "0,20:\xE3\x81\xA8"}},
      // A no-break space holds its words together.
      {"<p>aaaa bbb&nbsp;ccc</p>", {"0,0:aaaa", "0,20:bbb\xC2\xA0" "ccc"}},
      // A word alone wider than the line is still cut where it fills it.
      {"<p>abcdefghijklmno</p>", {"0,0:abcdefghij", "0,20:klmno"}},
  };
  for (const auto& c : cases) {
    auto pages = Lay(c.markup, 100, 1000);
    ASSERT_EQ(pages.size(), 1u) << c.markup;
    EXPECT_EQ(Texts(pages[0]), c.lines) << c.markup;
  }
}

TEST(Layout, TableCellsKeepToTheirColumnsInsideTheirRules) {
  // A 200-wide table: 25% and 75%; the second row takes the first's widths.
  // "alpha" (50) with padding and rule (8) is wider than a quarter: the first
  // column takes the 8 from the second, which can spare them, rather than
  // cutting the word.
  auto pages = Lay("<table border=1><tr><td width=\"25%\">alpha beta</td><td width=\"75%\" align=right>x</td></tr>"
                   "<tr><td>c</td><td>d</td></tr></table>", 200, 1000);
  ASSERT_EQ(pages.size(), 1u);
  // Edges at 0, 58 and 198 (the table less one rule). Content starts after a
  // rule and the padding: x 5 and 63, y 5; the second row's at 48 (where the
  // first row's bottom rule is) + 5.
  EXPECT_EQ(Texts(pages[0]), (Lines{"5,5:alpha", "5,25:beta", "185,5:x", "5,53:c", "63,53:d"}));
  // Row one is 2 + 3 + 40 + 3 + 2 = 50 tall; row two starts on its last rule.
  std::vector<RuleItem> rules = Rules(pages[0]);
  ASSERT_EQ(rules.size(), 16u);
  auto has = [&rules](int x, int y, int w, int h) {
    return std::any_of(rules.begin(), rules.end(), [&](const RuleItem& r) {
      return r.x == x && r.y == y && r.width == w && r.height == h;
    });
  };
  EXPECT_TRUE(has(0, 0, 60, 2));    // top of the first cell
  EXPECT_TRUE(has(58, 0, 2, 50));   // between the cells
  EXPECT_TRUE(has(198, 0, 2, 50));  // the right edge
  EXPECT_TRUE(has(0, 48, 60, 2));   // under the first row and over the second, shared
  EXPECT_TRUE(has(58, 48, 142, 2));
  EXPECT_TRUE(has(0, 76, 60, 2));   // under the second row, 2 + 3 + 20 + 3 + 2 further
  // Every text lies inside its cell's rules.
  for (const auto& item : pages[0].items)
    if (auto* t = std::get_if<TextItem>(&item.value)) {
      const int right = t->x + 10 * static_cast<int>(t->text.size());
      EXPECT_TRUE((t->x >= 60 && right <= 198) || (t->x >= 2 && right <= 58)) << ToUtf8(t->text);
    }
}

TEST(Layout, TableColumnsWidenForWordsAndNumbersThatMayNotBreak) {
  struct Case {
    const char* markup;
    Lines lines;
  } cases[] = {
      // "Qty" and "24.50" need 30 + 8 and 50 + 8, "Receipt" 70 + 8: the wide
      // first column gives the others room.
      {"<table border=1><tr><td width=\"70%\">Item</td><td width=\"10%\">Qty</td><td width=\"20%\">Price</td></tr>"
       "<tr><td>Receipt paper</td><td>3</td><td>24.50</td></tr></table>",
       // Edges 0, 102, 140, 198: 139, 19 and 40 by the percentages, the first giving 37.
       {"5,5:Item", "107,5:Qty", "145,5:Price", "5,33:Receipt", "5,53:paper", "107,33:3", "145,33:24.50"}},
      // Too narrow for all four (48 + 38 + 58 + 68 > 198): the 43 the item
      // column spares go to the narrowest first, so only "Amount" is cut.
      {"<table border=1><tr><td width=\"46%\">Item</td><td width=\"12%\">Qty</td><td width=\"20%\">Price</td>"
       "<td width=\"22%\">Amount</td></tr></table>",
       {"5,5:Item", "53,5:Qty", "91,5:Price", "149,5:Amou", "149,25:nt"}},
      // A row of two cells spans the others: its "214.30" widens its own
      // cell, not the "Qty" column of the rows of three.
      {"<table border=1><tr><td width=\"70%\">Item</td><td width=\"10%\">Qty</td><td width=\"20%\">Price</td></tr>"
       "<tr><td width=\"80%\">Total due</td><td width=\"20%\">214.30</td></tr></table>",
       {"5,5:Item", "107,5:Qty", "145,5:Price", "5,33:Total due", "135,33:214.30"}},
      // Wider than the whole table: nothing can spare the room, the word is cut.
      {"<table border=1><tr><td>abcdefghijklmnopqrstuvwxyz</td></tr></table>",
       {"5,5:abcdefghijklmnopqrs", "5,25:tuvwxyz"}},
  };
  for (const auto& c : cases) {
    auto pages = Lay(c.markup, 200, 1000);
    ASSERT_EQ(pages.size(), 1u) << c.markup;
    Lines texts = Texts(pages[0]);
    EXPECT_EQ(texts, c.lines) << c.markup;
  }
}

TEST(Layout, CellWidthsShareWhatIsLeft) {
  std::vector<Cell> cells(4);
  cells[0].widthPercent = 50;
  EXPECT_EQ(CellEdges(cells, 0, 1002, 2), (std::vector<int>{0, 500, 667, 833, 1000}));
  cells[1].widthPercent = 80; // over 100: scaled to the whole, the rest get a share of the whole
  auto edges = CellEdges(cells, 10, 1002, 2);
  EXPECT_EQ(edges.front(), 10);
  EXPECT_EQ(edges.back(), 1010);
  EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end()));
}

TEST(Layout, RowsMoveWholeToTheNextPageUnderTheHeaderAndOverTheFooter) {
  std::string markup = "<PAGEHEADER><p>Head</p></PAGEHEADER><PAGEFOOTER><p align=right>Page <pagenumber></p>"
                       "</PAGEFOOTER><table border=1>";
  for (int i = 0; i < 30; ++i) markup += "<tr><td>row" + std::to_string(i) + "<br>second</td></tr>";
  markup += "</table>";
  // Body: 400 - (20 + 10) - (20 + 10) = 340; a row of two lines is 50 tall
  // and the next starts on its rule, 48 further: 7 rows a page.
  auto pages = Lay(markup, 100, 400);
  ASSERT_EQ(pages.size(), 5u);
  int row = 0;
  for (const Page& page : pages) {
    Lines texts = Texts(page);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "0,0:Head") << page.number;
    EXPECT_EQ(texts[1], "40,380:Page " + std::to_string(page.number));
    int rowsOnPage = 0;
    for (size_t i = 2; i + 1 < texts.size(); i += 2, ++row, ++rowsOnPage) {
      // Both lines of a row on the same page, one under the other.
      const int top = 30 + 5 + 48 * rowsOnPage;
      EXPECT_EQ(texts[i], "5," + std::to_string(top) + ":row" + std::to_string(row)) << page.number;
      EXPECT_EQ(texts[i + 1], "5," + std::to_string(top + 20) + ":second") << page.number;
    }
    EXPECT_EQ(rowsOnPage, page.number < 5 ? 7 : 2);
    for (const RuleItem& r : Rules(page)) {
      EXPECT_GE(r.y, 30);
      EXPECT_LE(r.y + r.height, 370);
    }
  }
  EXPECT_EQ(row, 30);
}

TEST(Layout, OnARollTheFooterFollowsTheBodyInsteadOfTheFootOfThePage) {
  const std::string markup = "<PAGEHEADER><p>Head</p></PAGEHEADER><PAGEFOOTER><p>Page <pagenumber></p></PAGEFOOTER>"
                             "<p>one</p><p>two</p><pagebreak><p>three</p>";
  struct Case {
    int height;
    Lines page1, page2;
  } cases[] = {
      // A sheet (at 300 dots an inch, 400 dots is 1.3 inches): the footer at its foot.
      {400, {"0,0:Head", "0,380:Page 1", "0,30:one", "0,50:two"}, {"0,0:Head", "0,380:Page 2", "0,30:three"}},
      // A roll 30 inches long: the footer a gap under the last line of the body.
      {9000, {"0,0:Head", "0,30:one", "0,50:two", "0,80:Page 1"}, {"0,0:Head", "0,30:three", "0,60:Page 2"}},
  };
  for (const auto& c : cases) {
    auto pages = Lay(markup, 200, c.height);
    ASSERT_EQ(pages.size(), 2u) << c.height;
    EXPECT_EQ(Texts(pages[0]), c.page1) << c.height;
    EXPECT_EQ(Texts(pages[1]), c.page2) << c.height;
  }
}

TEST(Layout, ARowTallerThanAPageIsCutBetweenLines) {
  std::string lines;
  for (int i = 0; i < 12; ++i) lines += "line" + std::to_string(i) + "<br>";
  auto pages = Lay("<table border=1><tr><td>" + lines + "</td><td>short</td></tr><tr><td>after</td></tr></table>",
                   200, 200);
  ASSERT_EQ(pages.size(), 2u);
  // 200 - 10 of rules and padding: 9 lines of 20 on the first page, the
  // other cell beside the first of them.
  Lines first = Texts(pages[0]);
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first[0], "5,5:line0");
  EXPECT_EQ(first[8], "5,165:line8");
  EXPECT_EQ(first[9], "104,5:short");
  // The rest of the row goes on, framed, on the next page; then the next row.
  EXPECT_EQ(Texts(pages[1]), (Lines{"5,5:line9", "5,25:line10", "5,45:line11", "5,73:after"}));
}

TEST(Layout, PageBreaksStartNewPagesButNeverEmptyOnes) {
  auto pages = Lay("<pagebreak><p>one</p><pagebreak><pagebreak><p>two</p><table><tr><td>t</td></tr>"
                   "<pagebreak><tr><td>u</td></tr></table><pagebreak>", 100, 1000);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Texts(pages[0]), Lines{"0,0:one"});
  EXPECT_EQ(Texts(pages[1]), (Lines{"0,0:two", "3,23:t"}));
  EXPECT_EQ(Texts(pages[2]), Lines{"3,3:u"});
  EXPECT_EQ(pages[2].number, 3);
}

TEST(Layout, PicturesFitThePageAndMissingOnesAreLeftOut) {
  FixedPitchMeasurer measurer;
  measurer.images["/wide.png"] = {400, 100};
  measurer.images["/tall.png"] = {50, 900};
  auto pages = Lay("<img src=\"/missing.png\"><img src=\"/wide.png\"><img src=\"/wide.png\" width=40 height=30 "
                   "align=right><img src=\"/tall.png\" align=center><p>after</p>", 200, 500, &measurer);
  ASSERT_EQ(pages.size(), 3u);
  std::vector<ImageItem> images;
  for (const Page& page : pages)
    for (const auto& item : page.items)
      if (auto* i = std::get_if<ImageItem>(&item.value)) images.push_back(*i);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].path, "/wide.png");
  EXPECT_EQ((std::vector<int>{images[0].x, images[0].y, images[0].width, images[0].height}),
            (std::vector<int>{0, 0, 200, 50}));
  EXPECT_EQ((std::vector<int>{images[1].x, images[1].y, images[1].width, images[1].height}),
            (std::vector<int>{160, 50, 40, 30}));
  // Scaled to the page's height, on a page of its own.
  EXPECT_EQ((std::vector<int>{images[2].x, images[2].y, images[2].width, images[2].height}),
            (std::vector<int>{86, 0, 27, 500}));
  EXPECT_EQ(Texts(pages[2]), Lines{"0,0:after"});
}

TEST(Layout, BarcodesTakeTheirModulesAndUnknownOnesNothing) {
  auto pages = Lay("<barcode type=\"code128\" data=\"AB\" height=\"40\" narrow-width=\"2\" text-visible=\"true\">"
                   "<barcode type=\"PDF999\" data=\"x\"><barcode type=\"EAN13\" data=\"12\">"
                   "<barcode type=\"qr\" data=\"hello\" narrow-width=\"3\" align=\"right\"><p>end</p>",
                   400, 1000);
  ASSERT_EQ(pages.size(), 1u);
  std::vector<BarcodeItem> codes;
  for (const auto& item : pages[0].items)
    if (auto* b = std::get_if<BarcodeItem>(&item.value)) codes.push_back(*b);
  ASSERT_EQ(codes.size(), 2u);
  // Code 128 of two characters: 57 modules of 2 dots, after a quiet zone of 20.
  EXPECT_EQ(codes[0].symbol->columns, 57);
  EXPECT_EQ((std::vector<int>{codes[0].x, codes[0].y, codes[0].width, codes[0].barHeight}),
            (std::vector<int>{20, 2, 114, 40}));
  EXPECT_EQ(ToUtf8(codes[0].symbol->humanText), "AB");
  // QR version 1: 21 modules of 3 dots, right aligned before its quiet zone.
  EXPECT_EQ(codes[1].symbol->columns, 21);
  EXPECT_EQ(codes[1].x, 400 - 12 - 63);
  EXPECT_EQ(codes[1].height, 63);
}

TEST(Layout, OnAPrinterThatTakesTextRulesAndCellsAreCharacters) {
  FixedPitchMeasurer measurer(1);
  LayoutSettings settings = CharacterLayout(20, 10);
  const char* markup = "<table border=1><tr><td width=50%>ab cd ef</td><td>x</td></tr></table>";
  ByteReader scan(markup);
  DocumentFrame frame = ScanDocumentFrame(scan);
  ByteReader read(markup);
  MarkupBody body(read);
  PageCollector pages;
  struct CellMeasurer : FixedPitchMeasurer {
    CellMeasurer() : FixedPitchMeasurer(1) {}
    int LineHeight(const FontStyle&) override { return 1; }
  } cells;
  PageLayout layout(cells, settings, frame, pages);
  ASSERT_EQ(layout.Run(body), 0);
  ASSERT_EQ(pages.pages.size(), 1u);
  EXPECT_EQ(Texts(pages.pages[0]), (Lines{"2,1:ab cd", "2,2:ef", "12,1:x"}));
}

// A body that counts the blocks read from it.
class CountingBody : public BlockSource {
public:
  explicit CountingBody(int rows) : rows_(rows) {}
  bool Next(Block* block) override {
    if (read_ >= rows_) return false;
    ++read_;
    Cell cell;
    Paragraph p;
    p.runs.push_back({Run::Kind::kText, u"row", {}});
    cell.content.push_back({p});
    *block = Block{Row{{cell}}};
    return true;
  }
  int read() const { return read_; }

private:
  int rows_;
  int read_ = 0;
};

// Hands each page on as soon as it is full, while the body is still being read.
class PageWatcher : public PageSink {
public:
  explicit PageWatcher(const CountingBody& body) : body_(body) {}
  int Emit(const Page&) override {
    readAtPage.push_back(body_.read());
    return pagesToAccept-- > 0 ? 0 : 42;
  }
  std::vector<int> readAtPage;
  int pagesToAccept = 1000;

private:
  const CountingBody& body_;
};

TEST(Layout, PagesLeaveAsSoonAsTheyAreFullAndAFailingPrinterStopsTheLayout) {
  FixedPitchMeasurer measurer;
  LayoutSettings settings = GraphicalLayout(100, 300, 300);
  DocumentFrame frame;
  CountingBody body(1000);
  PageWatcher watcher(body);
  watcher.pagesToAccept = 2;
  PageLayout layout(measurer, settings, frame, watcher);
  EXPECT_EQ(layout.Run(body), 42);
  ASSERT_EQ(watcher.readAtPage.size(), 3u);
  EXPECT_LT(watcher.readAtPage[0], 20); // the first page left long before the body ended
  EXPECT_LT(body.read(), 100);          // and reading stopped with the printer
}

} // namespace
