// Fonts, text measuring and text drawing.
#include "page_fixture.h"

#include <memory>
#include <string>

namespace quillory::test {
namespace {

// Gives each font back through qyDeleteFont, so a test that stops at a failed ASSERT still
// releases the fonts it made.
struct FontDeleter {
  void operator()(QyFontObject* font) const { qyDeleteFont(font); }
};
using FontPtr = std::unique_ptr<QyFontObject, FontDeleter>;

// Turns tenths of a point into the height the font call takes, so 300 asks for height -40. The
// description starts zeroed and at most QY_FACE_NAME_LENGTH - 1 units are copied, which leaves a
// longer name cut short but still terminated.
FontPtr MakeFont(const std::u16string& face, int tenths, int weight = QY_FW_NORMAL, bool italic = false,
                 bool underline = false) {
  QyLogFont description{};
  description.height = qyFontHeightForTenths(tenths);
  description.weight = weight;
  description.italic = italic;
  description.underline = underline;
  face.copy(description.faceName, QY_FACE_NAME_LENGTH - 1);
  return FontPtr(qyCreateFont(&description));
}

// Needs a font selected in dc, since measuring without one fails. Width starts at -1, so it cannot
// pass for a measured zero if the call writes nothing.
int Width(QyDC dc, const std::u16string& text) {
  int32_t width = -1, height = -1;
  EXPECT_EQ(qyGetTextExtent(dc, text.c_str(), static_cast<int>(text.size()), &width, &height), 0);
  return width;
}

TEST(Fonts, TenthsOfAPointBecomeScreenDots) {
  struct Case {
    int tenths;
    int32_t height;
  };
  // Each height is minus tenths * 2 / 15, rounded to the nearest dot: 100 gives 13.33 and so -13,
  // 80 gives 10.67 and so -11. The sign always flips, so -300 comes back as 40.
  for (Case c : {Case{300, -40}, Case{100, -13}, Case{120, -16}, Case{80, -11}, Case{450, -60}, Case{0, 0},
                 Case{-300, 40}}) {
    EXPECT_EQ(qyFontHeightForTenths(c.tenths), c.height) << c.tenths;
  }
}

TEST(Fonts, DescriptionComesBackWhole) {
  FontPtr font = MakeFont(u"Times New Roman", 240, QY_FW_BOLD, true, true);
  ASSERT_TRUE(font);
  QyLogFont description{};
  ASSERT_EQ(qyGetFontDescription(font.get(), &description), 0);
  // The height is held in dots, not in tenths: 240 * 2 / 15 = 32, negated.
  EXPECT_EQ(description.height, -32);
  EXPECT_EQ(description.weight, QY_FW_BOLD);
  EXPECT_EQ(description.italic, 1);
  EXPECT_EQ(description.underline, 1);
  EXPECT_EQ(std::u16string(description.faceName), u"Times New Roman");
  EXPECT_EQ(qyGetFontDescription(nullptr, &description), -1);
}

TEST(Fonts, MetricCompatibleFacesAndFallbackForAnUnknownFace) {
  Page page(400, 60);
  FontPtr courier = MakeFont(u"Courier New", 300);
  FontPtr arial = MakeFont(u"Arial", 300);
  FontPtr unknown = MakeFont(u"No Such Face Qz", 300);
  ASSERT_TRUE(courier && arial && unknown);

  qySelectFont(page.dc(), courier.get());
  EXPECT_EQ(Width(page.dc(), u"iiii"), Width(page.dc(), u"MMMM")); // fixed pitch
  // Courier New advances 0.6 em: 24 dots at a 40-dot em.
  EXPECT_EQ(Width(page.dc(), u"MMMM"), 96);
  qySelectFont(page.dc(), arial.get());
  // The counterpart of the fixed-pitch check: in a proportional face four narrow letters take less
  // room than four wide ones.
  EXPECT_LT(Width(page.dc(), u"iiii"), Width(page.dc(), u"MMMM"));

  qySelectFont(page.dc(), unknown.get());
  QyRect rect{0, 0, 400, 60};
  ASSERT_EQ(qyDrawText(page.dc(), u"Fallback", -1, &rect), 0);
  // More than 100 black dots shows that some substitute face drew real glyphs, without tying the
  // test to which face that is.
  EXPECT_GT(page.BlackDots().size(), 100u);
  // The fonts are declared after the page and so are destroyed before it. Going back to the stock
  // font keeps the context from holding a font that is already deleted.
  qySelectFont(page.dc(), qyGetStockFont());
}

TEST(Fonts, ExtentIsTheSumOfAdvancesAndTheLineHeight) {
  Page page(8, 8);
  FontPtr font = MakeFont(u"Arial", 300);
  qySelectFont(page.dc(), font.get());
  int32_t ascent = 0, descent = 0;
  ASSERT_EQ(qyGetFontMetrics(font.get(), &ascent, &descent), 0);
  // The em is 40 dots, and ascent plus descent may exceed it by at most a quarter.
  EXPECT_GE(ascent + descent, 40);
  EXPECT_LE(ascent + descent, 50);
  int32_t width = 0, height = 0;
  ASSERT_EQ(qyGetTextExtent(page.dc(), u"AW&v", -1, &width, &height), 0);
  // "AW" is a pair that kerning would draw together, so the sum holds only while each glyph moves
  // on by its own advance, whatever stands next to it.
  EXPECT_EQ(width, Width(page.dc(), u"A") + Width(page.dc(), u"W") + Width(page.dc(), u"&") + Width(page.dc(), u"v"));
  EXPECT_EQ(height, ascent + descent);
  // A count of 2 measures just "AW"; -1 measures up to the terminator.
  ASSERT_EQ(qyGetTextExtent(page.dc(), u"AW&v", 2, &width, &height), 0);
  EXPECT_EQ(width, Width(page.dc(), u"AW"));
  // Empty text has no width but still has the full line height, so a caller can space blank lines
  // by it.
  ASSERT_EQ(qyGetTextExtent(page.dc(), u"", -1, &width, &height), 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, ascent + descent);
  // With no font selected there is nothing to measure with, and the call must report -1.
  qySelectFont(page.dc(), nullptr);
  EXPECT_EQ(qyGetTextExtent(page.dc(), u"A", -1, &width, &height), -1);
}

TEST(Fonts, EachGlyphIsRenderedOnce) {
  Page page(2000, 60);
  FontPtr font = MakeFont(u"Courier New", 300);
  qySelectFont(page.dc(), font.get());
  // Creating and selecting a font renders nothing; glyphs are rendered when first needed.
  EXPECT_EQ(qyGetFontRenderCount(font.get()), 0);
  QyRect rect{0, 0, 2000, 60};
  qyDrawText(page.dc(), u"hello hello", -1, &rect);
  EXPECT_EQ(qyGetFontRenderCount(font.get()), 5); // h e l o and the space
  // Both words are made of h, o, l, e and the space, which are already rendered, so neither
  // drawing nor measuring may raise the count.
  for (int i = 0; i < 20; ++i) qyDrawText(page.dc(), u"hole ohle", -1, &rect);
  Width(page.dc(), u"oleh");
  EXPECT_EQ(qyGetFontRenderCount(font.get()), 5);
  // Only x is new here: h and e come from the earlier drawing, which takes the count from 5 to 6.
  qyDrawText(page.dc(), u"hex", -1, &rect);
  EXPECT_EQ(qyGetFontRenderCount(font.get()), 6);
  qySelectFont(page.dc(), qyGetStockFont());
}

TEST(Text, OpaqueBackgroundClippedToTheRectangle) {
  for (int bits : {1, 24}) {
    Page page(300, 80, bits);
    // Starting from black makes the white text background visible and lets a stray write outside
    // the rectangle show up as a white dot.
    page.FillAll(QY_BLACK);
    FontPtr font = MakeFont(u"Arial", 300);
    qySelectFont(page.dc(), font.get());
    const QyRect rect{20, 10, 90, 40}; // narrower and lower than the text
    ASSERT_EQ(qyDrawText(page.dc(), u"Wide text here", -1, &rect), 0);
    int whiteInside = 0, blackInside = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 300; ++x) {
        bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        if (!inside) ASSERT_TRUE(page.Black(x, y)) << "touched outside at " << x << "," << y;
        else (page.Black(x, y) ? blackInside : whiteInside)++;
      }
    // The rectangle is 70 by 30, or 2100 dots, so both limits are loose: they prove that
    // background and ink are there without fixing the glyph shapes.
    EXPECT_GT(whiteInside, 500);
    EXPECT_GT(blackInside, 100);
    // The last columns of the rectangle hold glyph ink: the text went on past it.
    bool inkAtRightEdge = false;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.right - 8; x < rect.right; ++x) inkAtRightEdge |= page.Black(x, y);
    EXPECT_TRUE(inkAtRightEdge);
    qySelectFont(page.dc(), qyGetStockFont());
  }
}

TEST(Text, OneBitPagesGetTheSameDotsAsColourPages) {
  // A one-bit page ORs glyph rows in whole; a 24-bit page sets dot by dot.
  // Every dot offset within a byte, glyphs narrow and wide (past 56 dots),
  // clipped at either side, and at the page's right edge.
  struct Case {
    int tenths;
    int left, right; // the text rectangle
  };
  const int pageWidth = 640;
  // At 1400 tenths the em is 187 dots, which gives the wide glyphs; 21 to 77 and 45 to 300 cut the
  // text on the right, and the last case starts 90 dots before the page's edge.
  for (Case c : {Case{100, 0, pageWidth}, Case{300, 0, pageWidth}, Case{300, 21, 77}, Case{1400, 0, pageWidth},
                 Case{1400, 45, 300}, Case{300, pageWidth - 90, pageWidth}}) {
    FontPtr font = MakeFont(u"Arial", c.tenths);
    // Moving only the left edge by 0 to 7 dots starts the text at each bit position of a byte: 21
    // becomes 21 to 28, while the right edge stays put.
    for (int shift = 0; shift < 8; ++shift) {
      Page mono(pageWidth, 200, 1), colour(pageWidth, 200, 24);
      // Only the 24-bit page is filled, because its zeroed dots would read as black. A new one-bit
      // page is taken to be white already.
      colour.FillAll(QY_WHITE);
      const QyRect rect{c.left + shift, 3, c.right, 200};
      for (Page* page : {&mono, &colour}) {
        qySelectFont(page->dc(), font.get());
        qyDrawText(page->dc(), u"Wg&Mj|", -1, &rect);
        qySelectFont(page->dc(), qyGetStockFont());
      }
      // Two blank pages would compare equal, so ink is required first.
      ASSERT_FALSE(mono.BlackDots().empty()) << c.tenths << " at " << rect.left;
      EXPECT_EQ(mono.BlackDots(), colour.BlackDots()) << c.tenths << " at " << rect.left;
    }
  }
}

TEST(Text, AmpersandIsDrawnAsItself) {
  FontPtr font = MakeFont(u"Arial", 300);
  Page one(200, 60), two(200, 60);
  qySelectFont(one.dc(), font.get());
  qySelectFont(two.dc(), font.get());
  QyRect rect{0, 0, 200, 60};
  qyDrawText(one.dc(), u"&&A", -1, &rect);
  // Both ampersands must count towards the width, neither being taken as a shortcut mark that
  // vanishes.
  EXPECT_EQ(Width(one.dc(), u"&&A"), 2 * Width(one.dc(), u"&") + Width(one.dc(), u"A"));
  // The same dots as drawing "&" twice and then "A" at their advances.
  int amp = Width(one.dc(), u"&");
  QyRect first{0, 0, amp, 60}, second{amp, 0, 2 * amp, 60}, third{2 * amp, 0, 200, 60};
  qyDrawText(two.dc(), u"&", -1, &first);
  qyDrawText(two.dc(), u"&", -1, &second);
  qyDrawText(two.dc(), u"A", -1, &third);
  EXPECT_EQ(one.BlackDots(), two.BlackDots());
  EXPECT_FALSE(one.BlackDots().empty());
  qySelectFont(one.dc(), qyGetStockFont());
  qySelectFont(two.dc(), qyGetStockFont());
}

TEST(Text, UnderlineDrawsALineUnderTheText) {
  FontPtr plain = MakeFont(u"Arial", 300);
  FontPtr underlined = MakeFont(u"Arial", 300, QY_FW_NORMAL, false, true);
  Page a(200, 60), b(200, 60);
  qySelectFont(a.dc(), plain.get());
  qySelectFont(b.dc(), underlined.get());
  QyRect rect{0, 0, 200, 60};
  // Spaces leave no ink of their own, so each black dot on the underlined page belongs to the
  // line.
  qyDrawText(a.dc(), u"   ", -1, &rect);
  qyDrawText(b.dc(), u"   ", -1, &rect);
  EXPECT_TRUE(a.BlackDots().empty());
  int32_t ascent = 0;
  qyGetFontMetrics(underlined.get(), &ascent, nullptr);
  int width = Width(b.dc(), u"   ");
  std::set<int> rows;
  for (auto [x, y] : b.BlackDots()) {
    EXPECT_LT(x, width);
    // The baseline lies below row ascent - 1, so the first row allowed is ascent itself.
    EXPECT_GT(y, ascent - 1); // below the baseline
    rows.insert(y);
  }
  ASSERT_FALSE(rows.empty());
  // Dots are unique and lie left of width, so this count is reached only if no row has a gap: two
  // rows at a width of 30 need 60 dots.
  EXPECT_EQ(b.BlackDots().size(), rows.size() * static_cast<size_t>(width)); // full-width rows
  qySelectFont(a.dc(), qyGetStockFont());
  qySelectFont(b.dc(), qyGetStockFont());
}

TEST(Fonts, BoldAndItalicChangeTheDots) {
  Page regular(300, 60), bold(300, 60), italic(300, 60);
  FontPtr r = MakeFont(u"Arial", 300), b = MakeFont(u"Arial", 300, QY_FW_BOLD),
          i = MakeFont(u"Arial", 300, QY_FW_NORMAL, true);
  qySelectFont(regular.dc(), r.get());
  qySelectFont(bold.dc(), b.get());
  qySelectFont(italic.dc(), i.get());
  QyRect rect{0, 0, 300, 60};
  // The letter l is an upright stroke, so bold has to add dots to it and italic has to move them.
  for (Page* p : {&regular, &bold, &italic}) qyDrawText(p->dc(), u"llll", -1, &rect);
  EXPECT_GT(bold.BlackDots().size(), regular.BlackDots().size());
  EXPECT_NE(italic.BlackDots(), regular.BlackDots());
  for (Page* p : {&regular, &bold, &italic}) qySelectFont(p->dc(), qyGetStockFont());
}

TEST(Fonts, StockFontIsTheInitialFontAndIsNeverDeleted) {
  QyDC dc = qyCreateCompatibleDC(nullptr);
  QyFont stock = qyGetStockFont();
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(qyGetSelectedFont(dc), stock);
  FontPtr font = MakeFont(u"Arial", 100);
  // Selecting returns the font that was selected before, which is how a caller can restore it.
  EXPECT_EQ(qySelectFont(dc, font.get()), stock);
  EXPECT_EQ(qySelectFont(dc, stock), font.get());
  // Deleting the stock font must have no effect: it is still selected here, and the measuring
  // below still has to work with it.
  qyDeleteFont(stock);
  int32_t width = 0;
  EXPECT_EQ(qyGetTextExtent(dc, u"still there", -1, &width, nullptr), 0);
  EXPECT_GT(width, 0);
  qyDeleteDC(dc);
}

} // namespace
} // namespace quillory::test
