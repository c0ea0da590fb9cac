// Report markup into the document tree: what the builder writes, markup
// written by hand, and damaged markup.
#include "platform/text.h"
#include "vellum/markup/markup_parser.h"
#include "vellum/markup/tokenizer.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quillory;
using namespace quillory::vellum;

namespace {

// The left case breaks out of the switch to the last return, which also serves a value outside the
// enumerators. With no default label, compilers that check switches over enumerations can point
// here when an alignment is added.
const char* AlignName(Align align) {
  switch (align) {
  case Align::kCenter: return "center";
  case Align::kRight: return "right";
  case Align::kLeft: break;
  }
  return "left";
}

// Points of 0 and switched-off flags leave no trace, so text without any font markup shows as {}
// in the expected strings. The flags come in the fixed order b, i, u whatever the order of the
// tags: Arial at 9 points, bold and underlined, gives "Arial/9+b+u".
std::string Style(const FontStyle& s) {
  std::string out = ToUtf8(s.face);
  if (s.points) out += "/" + std::to_string(s.points);
  if (s.bold) out += "+b";
  if (s.italic) out += "+i";
  if (s.underline) out += "+u";
  return out;
}

// A block as a short text: P(align){style}"text"|, IMG, BARCODE, ...
std::string Describe(const Block& block) {
  std::ostringstream out;
  if (auto* p = std::get_if<Paragraph>(&block.value)) {
    out << "P(" << AlignName(p->align) << ")";
    for (const Run& run : p->runs) {
      // Only text runs show their style. A line break is a bare | and a page number a bare #, so a
      // wrong style on either would not fail a test.
      if (run.kind == Run::Kind::kLineBreak) out << "|";
      if (run.kind == Run::Kind::kPageNumber) out << "#";
      if (run.kind == Run::Kind::kText) out << "{" << Style(run.style) << "}\"" << ToUtf8(run.text) << "\"";
    }
  } else if (auto* i = std::get_if<Image>(&block.value)) {
    // A size that is not given shows as -1x-1. The cases also expect this when just one side is
    // unusable: width -1 with height 40 drops both.
    out << "IMG(" << i->path << "," << i->width << "x" << i->height << "," << AlignName(i->align) << ")";
  } else if (auto* b = std::get_if<Barcode>(&block.value)) {
    out << "BARCODE(" << b->type << "," << ToUtf8(b->data) << "," << b->height << "," << b->narrowWidth << ","
        << b->wideWidth << "," << (b->textVisible ? "text" : "notext") << ")";
  } else if (auto* l = std::get_if<Logo>(&block.value)) {
    out << "LOGO(" << ToUtf8(l->name) << "," << l->xScale << "," << l->yScale << ")";
  } else if (auto* r = std::get_if<Raw>(&block.value)) {
    out << "RAW(" << r->bytes << ")";
  } else if (std::holds_alternative<PageBreak>(block.value)) {
    out << "PAGEBREAK";
  } else if (std::holds_alternative<LineBreak>(block.value)) {
    out << "BR";
  } else if (auto* t = std::get_if<TableStart>(&block.value)) {
    out << "TABLE(" << t->widthPercent << (t->border ? ",border" : "") << ")";
  } else if (std::holds_alternative<TableEnd>(block.value)) {
    out << "/TABLE";
  } else if (auto* row = std::get_if<Row>(&block.value)) {
    out << "ROW[";
    for (const Cell& c : row->cells) {
      out << "CELL(" << c.widthPercent << "," << AlignName(c.align) << (c.border ? ",border" : "") << ")[";
      // Cell content goes through this same function, so nested blocks read like outer ones. The
      // space follows each inner block, the last one too, which is why expected strings have a
      // space before the closing bracket; an empty cell gives [].
      for (const Block& inner : c.content) out << Describe(inner) << " ";
      out << "]";
    }
    out << "]";
  }
  return out.str();
}

std::string DescribeAll(const std::vector<Block>& blocks) {
  std::string out;
  // The separator goes before a block, and only once something has been written, so the list has
  // no space at either end.
  for (const Block& b : blocks) out += (out.empty() ? "" : " ") + Describe(b);
  return out;
}

// Reads the body block by block, the way the layout does, until Next returns false. The reader has
// to be declared before the MarkupBody that draws on it. Default options are used, so image paths
// appear as the markup gives them.
std::string Body(std::string_view markup) {
  ByteReader reader(markup);
  MarkupBody body(reader);
  std::vector<Block> blocks;
  Block block;
  while (body.Next(&block)) blocks.push_back(block);
  return DescribeAll(blocks);
}

// Takes a reader of its own, so the scan starts at the first byte even when a test also passes the
// same markup to Body.
DocumentFrame Frame(std::string_view markup) {
  ByteReader reader(markup);
  return ScanDocumentFrame(reader);
}

// End tags may come in the wrong order: after <b><I>t</b></I> the next text is plain again. Text
// straight in a cell becomes a paragraph with the cell's alignment, and a page break between rows
// leaves the table open. Raw content keeps its tags and entities as bytes. The last case holds
// code page bytes: E9 becomes é and 80 the euro sign.
TEST(MarkupParser, ReadsWhatTheBuilderWrites) {
  struct Case {
    const char* markup;
    const char* body;
  } cases[] = {
      {"<html><head><title>Inventory</title></head><body><p align=\"center\"><font face=\"Arial\" pts=\"10\"><b>"
       "Total: 5 &lt;pieces&gt;</font></b></p></body></html>",
       "P(center){Arial/10+b}\"Total: 5 <pieces>\""},
      {"<table width=\"100%\" border=\"0\"><tr><td width=\"20%\" align=\"left\"><font face=\"Times New Roman\" "
       "pts=\"10\">Label</font></td><td width=\"80%\" align=\"right\" border=\"1\">Value</td></tr></table>",
       "TABLE(100) ROW[CELL(20,left)[P(left){Times New Roman/10}\"Label\" ]CELL(80,right,border)[P(right){}\"Value\" ]] "
       "/TABLE"},
      {"<p align=\"left\">&quot;&rsquo;&amp; &</p><p><b><I>t</b></I> after</p>",
       "P(left){}\"\"'& &\" P(left){+b+i}\"t\"{}\" after\""},
      {"<p align=\"left\"><font face=\"Arial\" pts=\"9\"><b><u>a</font></b></u></p><br><br>",
       "P(left){Arial/9+b+u}\"a\" BR BR"},
      {"<IMG SRC=\"/p.png\" align=\"right\" width=\"30\" height=\"20\"><img src=\"/q.bmp\"  align=\"center\">"
       "<IMG SRC=\"/r.png\" align=\"left\" width=\"-1\" height=\"40\">",
       "IMG(/p.png,30x20,right) IMG(/q.bmp,-1x-1,center) IMG(/r.png,-1x-1,left)"},
      {"<barcode type=\"CODE128\" data=\"A-1\" height=\"80\" narrow-width=\"2\" wide-width=\"5\" text-visible=\"true\">"
       "<logo name=\"7\" xscale=\"2\" yscale=\"3\"><raw>\x1B@<b>&lt;</raw><pagebreak>",
       "BARCODE(CODE128,A-1,80,2,5,text) LOGO(7,2,3) RAW(\x1B@<b>&lt;) PAGEBREAK"},
      {"<table border=\"1\"><tr><td align=\"center\" border=\"1\"><IMG SRC=\"/p.png\" align=\"center\"></td>"
       "<td></td></tr><pagebreak><tr><td>x</td></tr></table>",
       "TABLE(100,border) ROW[CELL(0,center,border)[IMG(/p.png,-1x-1,center) ]CELL(0,left)[]] PAGEBREAK "
       "ROW[CELL(0,left)[P(left){}\"x\" ]] /TABLE"},
      {"<p>caf\xE9 \x80</p>", "P(left){}\"caf\xC3\xA9 \xE2\x82\xAC\""},
  };
  // The markup is streamed into the failure message because all cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(Body(c.markup), c.body) << c.markup;
}

// A new cell closes the one before it, and the table's end closes cell and row. A line end with
// the indentation after it becomes one space, while a tab becomes four: the space and tab after
// "text," give five. A row without a table opens one of 100 percent, which stays open to the end
// of the input, so "kept" lands inside it. Unknown entities, and &amp without its semicolon, stay
// as written.
TEST(MarkupParser, ReadsMarkupWrittenByHand) {
  struct Case {
    const char* markup;
    const char* body;
  } cases[] = {
      {"<P ALIGN=RIGHT>Right</P><Table Width='50%'><TR><TD>a<TD>b</TABLE>",
       "P(right){}\"Right\" TABLE(50) ROW[CELL(0,left)[P(left){}\"a\" ]CELL(0,left)[P(left){}\"b\" ]] /TABLE"},
      {"<p>\n  Two lines\n  of text, \tand a tab\n</p>", "P(left){}\"Two lines of text,     and a tab\""},
      {"Loose text<br>broken here<pagenumber>", "P(left){}\"Loose text\"|{}\"broken here\"#"},
      {"<!-- a comment <p>x</p> --><!DOCTYPE html><p>&#65;&#x42;&nbsp;&bogus; &amp</p>",
       "P(left){}\"AB\xC2\xA0&bogus; &amp\""},
      {"<tr><td>row without a table</td></tr><unknown>kept</unknown>",
       "TABLE(100) ROW[CELL(0,left)[P(left){}\"row without a table\" ]] P(left){}\"kept\" /TABLE"},
      {"<p></p><p>   </p>", "P(left) P(left)"},
      {"<font size=\"5\">big</font><th>head</th>", "P(left){/18}\"big\" TABLE(100) ROW[CELL(0,left)[P(left){+b}\"head\" ]] /TABLE"},
      {"<barcode type=QRCODE data=\"x y\" text-visible=1 align=center><barcode type=\"EAN13\">",
       "BARCODE(QRCODE,x y,0,0,0,text)"},
      {"<p>a\x01" "b\x7F" "c</p>", "P(left){}\"abc\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.markup), c.body) << c.markup;
}

// Elements still open at the end of the input are closed, but a tag cut off before its > is
// dropped whole, even when its attributes are complete. A < that starts no tag is text, and end
// tags without a start do nothing.
TEST(MarkupParser, DamagedMarkupGivesWhatCanBeRead) {
  struct Case {
    // A std::string rather than a pointer, so that one case can carry a null character. Its length
    // of 18 covers the 17 characters and the literal's own terminator, so a null after the last
    // tag must give no block either.
    std::string markup;
    const char* body;
  } cases[] = {
      {"<p>Hello <b>wor", "P(left){}\"Hello \"{+b}\"wor\""},
      {"<p>before</p><p align=\"cen", "P(left){}\"before\""},
      {"<table><tr><td>cut", "TABLE(100) ROW[CELL(0,left)[P(left){}\"cut\" ]] /TABLE"},
      {"<raw>never ended", "RAW(never ended)"},
      {"<p>a < b and c<</p>", "P(left){}\"a < b and c<\""},
      {"</td></tr></table></p></font></b>text", "P(left){}\"text\""},
      {"<img>", ""},
      {"<barcode type=\"CODE128\" data=\"1\"", ""},
      {std::string("<p>nul\0inside</p>", 18), "P(left){}\"nulinside\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.markup), c.body) << c.markup;
}

TEST(MarkupParser, TheFrameHoldsTitleHeaderFooterWhereverTheyStand) {
  const char* markup = "<html><head><title>Orders &lt;1&gt;</title></head><body><p>one</p>"
                       "<PAGEHEADER><p align=\"center\">Head</p><table><tr><td>h</td></tr></PAGEHEADER>"
                       "<p>two</p><PAGEFOOTER>Page <pagenumber></PAGEFOOTER></body></html>";
  // The header stands between two paragraphs and the footer after both, so the scan has to read to
  // the end before the frame is complete.
  DocumentFrame frame = Frame(markup);
  EXPECT_EQ(ToUtf8(frame.title), "Orders &lt;1&gt;"); // the title is written as it is
  EXPECT_EQ(DescribeAll(frame.header), "P(center){}\"Head\" TABLE(100) ROW[CELL(0,left)[P(left){}\"h\" ]] /TABLE");
  EXPECT_EQ(DescribeAll(frame.footer), "P(left){}\"Page \"#");
  EXPECT_TRUE(frame.hasContent);
  // The body pass must leave out title, header and footer, or they would print a second time among
  // the paragraphs.
  EXPECT_EQ(Body(markup), "P(left){}\"one\" P(left){}\"two\"");
}

// Only the body counts: a header alone is nothing to print, nor are empty paragraphs, breaks,
// white space or an empty cell without a border. An empty cell with a border does count, since its
// rules are drawn, and so does a page number.
TEST(MarkupParser, KnowsWhenThereIsNothingToPrint) {
  const char* empty[] = {"", "<html><body></body></html>", "<p></p><br><pagebreak>   \n",
                         "<PAGEHEADER>only a header</PAGEHEADER>", "<table border=\"0\"><tr><td></td></tr></table>"};
  for (const char* markup : empty) EXPECT_FALSE(Frame(markup).hasContent) << markup;
  const char* something[] = {"x", "<img src=\"/a.png\">", "<raw>\x1B</raw>", "<table><tr><td border=1></td></tr></table>",
                             "<logo name=\"1\">", "<p><pagenumber></p>"};
  for (const char* markup : something) EXPECT_TRUE(Frame(markup).hasContent) << markup;
}

TEST(MarkupParser, ImagePathsGoThroughTheResolver) {
  ParseOptions options;
  // The resolver gets the src value as UTF-16 and returns the path the block will carry, so the
  // expected path shows both that it was called and that its result was used.
  options.resolveImagePath = [](std::u16string_view src) { return "/resolved/" + ToUtf8(src); };
  ByteReader reader("<img src=\"logo.png\">");
  MarkupBody body(reader, options);
  Block block;
  ASSERT_TRUE(body.Next(&block));
  EXPECT_EQ(Describe(block), "IMG(/resolved/logo.png,-1x-1,left)");
}

TEST(MarkupParser, LongTextArrivesWholeInPieces) {
  std::string markup = "<p>" + std::string(300000, 'x') + "&amp;" + std::string(10, 'y') + "</p>";
  ByteReader reader(markup);
  Tokenizer tokenizer(reader);
  // The start tag has to be taken first; the loop below ends at the first token that is not text
  // and would otherwise collect nothing.
  EXPECT_EQ(tokenizer.Next().name, "p");
  std::u16string text;
  int pieces = 0;
  // Pieces are counted in the loop's step, so the end tag that stops it is not counted.
  for (Token t = tokenizer.Next(); t.kind == Token::Kind::kText; t = tokenizer.Next(), ++pieces) text += t.text;
  EXPECT_GT(pieces, 1);
  EXPECT_EQ(text, std::u16string(300000, u'x') + u"&" + std::u16string(10, u'y'));
  // One pair of quotes in the expected text means the parser joined the pieces into a single run,
  // although the tokenizer handed them over separately.
  EXPECT_EQ(Body(markup), "P(left){}\"" + std::string(300000, 'x') + "&yyyyyyyyyy\"");
}

} // namespace
