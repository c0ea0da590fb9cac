// The builder's markup, byte for byte: each call of a report as the file it
// leaves in the documents folder.
#include "platform/graphics/graphics.h"
#include "platform/graphics/owned_handles.h"
#include "tests/formwork/formwork_fixture.h"

#include <cstdint>

using namespace quillory::test;

namespace {

// One report and the markup it must leave. Build runs the calls between FormworkBegin and
// FormworkEnd, so a case may leave a row or a table open and have FormworkEnd close it.
struct Case {
  const char* name;
  std::function<void(FormworkReport*)> calls;
  std::string body; // between "<html><body>" and "</body></html>"
};

class MarkupFragments : public FormworkTest {};

TEST_F(MarkupFragments, TheTwoExamplesAreWrittenExactly) {
  // Made by hand, because Build passes no title and a title adds the head element. Alignment 1
  // gives center, and the angle brackets of the text come out as entities. The closing tags follow
  // the opening order, font before b, and the match is exact on that.
  Report report(FormworkCreate());
  ASSERT_TRUE(report);
  EXPECT_EQ(FormworkBegin(report.get(), u"Inventory"), 0);
  FormworkAddText(report.get(), u"Total: 5 <pieces>", 1, u"Arial", 10, 1, 0);
  EXPECT_EQ(FormworkEnd(report.get()), 0);
  EXPECT_EQ(Documents("QYReport.htm"), "<html><head><title>Inventory</title></head><body><p align=\"center\">"
                                       "<font face=\"Arial\" pts=\"10\"><b>Total: 5 &lt;pieces&gt;</font></b></p>"
                                       "</body></html>");

  // In a cell call the number after the text is the width in percent, then comes the alignment: 20
  // and 0 give width 20% and left. A border of 0 is written on the table but left out of a cell.
  EXPECT_EQ(Build([](FormworkReport* r) {
              FormworkBeginTable(r, 100, 0);
              FormworkBeginTableRow(r);
              FormworkAddTableCell(r, u"Label", 20, 0, u"Times New Roman", 10, 0, 0, 0);
              FormworkAddTableCell(r, u"Value", 80, 0, u"Times New Roman", 10, 0, 0, 0);
              FormworkEndTableRow(r);
              FormworkEndTable(r);
            }),
            Framed("<table width=\"100%\" border=\"0\"><tr>"
                   "<td width=\"20%\" align=\"left\"><font face=\"Times New Roman\" pts=\"10\">Label</font></td>"
                   "<td width=\"80%\" align=\"left\"><font face=\"Times New Roman\" pts=\"10\">Value</font></td>"
                   "</tr></table>"));
}

TEST_F(MarkupFragments, EachCallWritesItsFragment) {
  std::string twentyBreaks;
  for (int i = 0; i < 20; ++i) twentyBreaks += "<br>";
  // Three image rules are easy to miss below. A width of -1 leaves out both sizes, even with a
  // height of 200. Sizes wrap at 16 bits, so 40000 becomes 40000 - 65536 = -25536, and 65535 is
  // written as -1 instead of being left out. An alignment out of range falls back to left for
  // images, while text gets no align attribute.
  const Case cases[] = {
      {"skip 25 lines writes 20", [](FormworkReport* r) { FormworkSkipLines(r, 25); }, twentyBreaks},
      {"skip 0 lines writes nothing", [](FormworkReport* r) { FormworkSkipLines(r, 0); }, ""},
      {"a negative count taken as unsigned writes 20",
       [](FormworkReport* r) { FormworkSkipLines(r, static_cast<unsigned>(-3)); }, twentyBreaks},
      {"skip 2 lines", [](FormworkReport* r) { FormworkSkipLines(r, 2); }, "<br><br>"},
      {"table width 0 writes no width", [](FormworkReport* r) { FormworkBeginTable(r, 0, 1); },
       "<table border=\"1\"></table>"},
      {"table width 101 writes no width", [](FormworkReport* r) { FormworkBeginTable(r, 101, 0); },
       "<table border=\"0\"></table>"},
      {"a second table opening only closes the first",
       [](FormworkReport* r) {
         // The second call writes </table> and opens nothing, so its width of 60 is lost. The row
         // call then finds no open table and writes nothing, and FormworkEnd has nothing left to
         // close.
         FormworkBeginTable(r, 50, 0);
         FormworkBeginTable(r, 60, 1);
         FormworkBeginTableRow(r);
       },
       "<table width=\"50%\" border=\"0\"></table>"},
      {"a cell before its row writes nothing",
       [](FormworkReport* r) {
         // Cells need an open row, not just an open table, so both the text cell and the image
         // cell are dropped. The closing tag comes from FormworkEnd.
         FormworkBeginTable(r, 100, 0);
         FormworkAddTableCell(r, u"lost", 10, 0, nullptr, 10, 0, 0, 0);
         FormworkAddTableCellImage(r, u"/x.png", -1, -1, 10, 0, 0);
       },
       "<table width=\"100%\" border=\"0\"></table>"},
      {"ending with a row and a table open closes both",
       [](FormworkReport* r) {
         // FormworkEnd closes from the inside out, the row before the table.
         FormworkBeginTable(r, 100, 0);
         FormworkBeginTableRow(r);
       },
       "<table width=\"100%\" border=\"0\"><tr></tr></table>"},
      {"a second row opening only closes the first",
       [](FormworkReport* r) {
         FormworkBeginTable(r, 100, 0);
         // This opens the first row and the next call closes it without opening another.
         // FormworkEndTableRow then has no row to end, which is why a single </tr> appears.
         FormworkBeginTableRow(r);
         FormworkBeginTableRow(r);
         FormworkEndTableRow(r);
         FormworkEndTable(r);
       },
       "<table width=\"100%\" border=\"0\"><tr></tr></table>"},
      {"quote, apostrophe and ampersand",
       [](FormworkReport* r) { FormworkAddText(r, u"\"'&", 0, nullptr, 0, 0, 0); },
       "<p align=\"left\">&quot;&rsquo;&</p>"},
      {"bold and italic close in the order they opened",
       [](FormworkReport* r) { FormworkAddText(r, u"t", 2, nullptr, 12, 1, 1); },
       "<p align=\"right\"><b><I>t</b></I></p>"},
      {"an alignment out of range writes none", [](FormworkReport* r) { FormworkAddText(r, u"t", 7, nullptr, 0, 0, 0); },
       "<p>t</p>"},
      {"a null text writes nothing", [](FormworkReport* r) { FormworkAddText(r, nullptr, 0, u"Arial", 9, 1, 1); }, ""},
      {"underline applies to the next text only",
       [](FormworkReport* r) {
         // The option is used up by the first text that follows. That text opens font, b and u and
         // closes them in the same order; the second paragraph has no u at all.
         FormworkSetOption(r, FORMWORK_OPTION_UNDERLINE, nullptr);
         FormworkAddText(r, u"a", 0, u"Arial", 9, 1, 0);
         FormworkAddText(r, u"b", 0, nullptr, 0, 0, 0);
       },
       "<p align=\"left\"><font face=\"Arial\" pts=\"9\"><b><u>a</font></b></u></p><p align=\"left\">b</p>"},
      {"text in the code page", [](FormworkReport* r) { FormworkAddText(r, u"caf\u00e9 \u20ac", 0, nullptr, 0, 0, 0); },
       "<p align=\"left\">caf\xE9 \x80</p>"},
      {"image at its own size",
       [](FormworkReport* r) { FormworkAddImage(r, u"\\Pictures\\logo.png", -1, 200, 1); },
       "<IMG SRC=\"\\Pictures\\logo.png\" align=\"center\">"},
      {"image sizes as signed 16-bit numbers",
       [](FormworkReport* r) { FormworkAddImage(r, u"/a b.png", 65535, 40000, 9); },
       "<IMG SRC=\"/a b.png\" align=\"left\" width=\"-1\" height=\"-25536\">"},
      {"image in a cell",
       [](FormworkReport* r) {
         FormworkBeginTable(r, 100, 1);
         FormworkBeginTableRow(r);
         // A cell width of 0 leaves out the width attribute, and alignment 2 is written on both
         // the cell and the image. In the next call -1 leaves out the image size, 50 becomes the
         // cell width, and the odd alignment 5 turns into left on both tags.
         FormworkAddTableCellImage(r, u"/p.png", 30, 20, 0, 2, 1);
         FormworkAddTableCellImage(r, u"/q.png", -1, -1, 50, 5, 0);
       },
       "<table width=\"100%\" border=\"1\"><tr><td align=\"right\" border=\"1\"><IMG SRC=\"/p.png\" align=\"right\""
       " width=\"30\" height=\"20\"></td><td width=\"50%\" align=\"left\"><IMG SRC=\"/q.png\" align=\"left\"></td>"
       "</tr></table>"},
      {"a cell without text and one with an odd alignment",
       [](FormworkReport* r) {
         FormworkBeginTable(r, 100, 0);
         FormworkBeginTableRow(r);
         // Without text the cell is still written with its alignment and border, so the columns
         // after it keep their places; the font and the bold are left out. In the next cell a
         // width of 101 and an alignment of 3 are both out of range and both attributes vanish,
         // unlike the image cell, which falls back to left.
         FormworkAddTableCell(r, nullptr, 0, 1, u"Arial", 8, 1, 0, 1);
         FormworkAddTableCell(r, u"x<y", 101, 3, nullptr, 0, 0, 1, 0);
       },
       "<table width=\"100%\" border=\"0\"><tr><td align=\"center\" border=\"1\"></td><td><I>x&lt;y</I></td>"
       "</tr></table>"},
      {"barcode, logo and raw text outside a table",
       [](FormworkReport* r) {
         // Numbers are written as given, zeros included, and the last argument becomes true or
         // false. Raw text keeps its <b> and its escape byte unchanged, where FormworkAddText
         // would turn the angle brackets into entities.
         FormworkAddBarcode(r, u"CODE128", u"A-1", 80, 2, 5, 1);
         FormworkAddLogo(r, u"7", 2, 3);
         FormworkAddRaw(r, u"\x1B@<b>");
         FormworkAddBarcode(r, u"QRCODE", u"x", 0, 4, 0, 0);
       },
       "<barcode type=\"CODE128\" data=\"A-1\" height=\"80\" narrow-width=\"2\" wide-width=\"5\" text-visible=\"true\">"
       "<logo name=\"7\" xscale=\"2\" yscale=\"3\"><raw>\x1B@<b></raw>"
       "<barcode type=\"QRCODE\" data=\"x\" height=\"0\" narrow-width=\"4\" wide-width=\"0\" text-visible=\"false\">"},
      {"no barcode, logo or raw text inside a table, nor without data",
       [](FormworkReport* r) {
         // Two separate reasons to write nothing: the first three calls have no data though no
         // table is open, the later three have data but stand inside a table. A page break is
         // accepted there, so its tag is all the table holds.
         FormworkAddBarcode(r, u"CODE128", nullptr, 80, 2, 5, 1);
         FormworkAddLogo(r, nullptr, 1, 1);
         FormworkAddRaw(r, nullptr);
         FormworkBeginTable(r, 100, 0);
         FormworkAddBarcode(r, u"CODE128", u"1", 80, 2, 5, 1);
         FormworkAddLogo(r, u"1", 1, 1);
         FormworkAddRaw(r, u"r");
         FormworkPagebreak(r);
       },
       "<table width=\"100%\" border=\"0\"><pagebreak></table>"},
      {"header, footer and page break tags",
       [](FormworkReport* r) {
         FormworkBeginHeader(r);
         FormworkEndHeader(r);
         FormworkBeginFooter(r);
         FormworkEndFooter(r);
         FormworkPagebreak(r);
       },
       "<PAGEHEADER></PAGEHEADER><PAGEFOOTER></PAGEFOOTER><pagebreak>"},
  };
  // The cases share one device root and the same QYReport.htm, so each report must replace the
  // file of the one before; markup left over from an earlier case would fail the comparison.
  for (const Case& c : cases) EXPECT_EQ(Build(c.calls), Framed(c.body)) << c.name;
}

TEST_F(MarkupFragments, BitmapsAreSavedAsBmpFilesNamedByTheReport) {
  quillory::OwnedBitmap bitmap(qyCreateBitmap(10, 10, 1, 1));
  ASSERT_TRUE(bitmap);
  // The high bit of a byte is its leftmost dot. A single dot in a corner is enough to show a wrong
  // row order or swapped colours in the saved file.
  qyBitmapRow(bitmap.get(), 0)[0] = 0x80; // the top left dot black
  Report report(FormworkCreate());
  FormworkSetOption(report.get(), FORMWORK_OPTION_NAME, u"Orders");
  FormworkBegin(report.get(), u"T");
  // The width of -1 drops both sizes, so the height of 10 is not written either; the two spaces
  // before align in the expected tag are where the sizes would stand.
  FormworkAddBitmap(report.get(), bitmap.get(), -1, 10, 1);
  FormworkAddBitmap(report.get(), nullptr, 10, 10, 0); // cannot be saved: no tag, but a number is used
  FormworkBeginTable(report.get(), 100, 0);
  FormworkBeginTableRow(report.get());
  // This is the third bitmap call and takes number 2, as the failed one used up number 1. The row
  // and the table stay open for FormworkEnd to close.
  FormworkAddTableCellBitmap(report.get(), bitmap.get(), 10, 10, 40, 2, 1);
  FormworkEnd(report.get());

  // The tags name the bitmaps by their full path on this machine, so the expected text is built
  // from the root and cannot be a fixed literal.
  const std::string folder = (root_.path() / "My Documents").string() + "/";
  EXPECT_EQ(Documents("Orders.htm"),
            "<html><head><title>T</title></head><body>"
            "<img src=\"" + folder + "QYTempImageOrders0.bmp\"  align=\"center\">"
            "<table width=\"100%\" border=\"0\"><tr><td width=\"40%\" align=\"right\" border=\"1\">"
            "<img src=\"" + folder + "QYTempImageOrders2.bmp\" width=\"10\" height=\"10\" align=\"right\"></td>"
            "</tr></table></body></html>");
  EXPECT_FALSE(InDocuments("QYTempImageOrders1.bmp"));
  // A 10 x 10 bitmap: the 54-byte header and 10 rows of 30 bytes padded to 32.
  const std::string bmp = Documents("QYTempImageOrders0.bmp");
  ASSERT_EQ(bmp.size(), 374u);
  // Reads a little-endian 32-bit number. The casts to uint8_t matter: where char is signed, a byte
  // of 0x80 or more would otherwise spread its sign bits over the rest of the value.
  auto u32 = [&bmp](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bmp[at]) | static_cast<uint8_t>(bmp[at + 1]) << 8 |
                                 static_cast<uint8_t>(bmp[at + 2]) << 16 | static_cast<uint8_t>(bmp[at + 3]) << 24);
  };
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // The fields must agree with each other: 374 bytes in total are 54 of headers and 320 of dots,
  // which is 10 rows of 32. The positive height of 10 is what marks the rows as bottom-up.
  EXPECT_EQ(u32(2), 374u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 10u);
  EXPECT_EQ(u32(22), 10u);
  EXPECT_EQ(u32(34), 320u);
  // Rows are stored bottom-up: the last row holds the black dot.
  EXPECT_EQ(bmp.substr(54 + 9 * 32, 3), std::string(3, '\0'));
  // The second dot of the top row is white, which shows that the black stops after one dot of
  // three bytes.
  EXPECT_EQ(bmp.substr(54 + 9 * 32 + 3, 3), std::string(3, '\xFF'));
  EXPECT_EQ(bmp.substr(54, 3), std::string(3, '\xFF'));
}

// The fragments add up to 12 + 200 x 1010 = 202012 bytes before the huge one, several times the
// store. Later writes must therefore add to the file, and the comparison at the end would show a
// piece lost, repeated or out of order.
TEST_F(MarkupFragments, AReportLargerThanTheStoreIsWrittenInPiecesAndWhole) {
  Report report(FormworkCreate());
  FormworkBegin(report.get(), nullptr);
  std::string expected = "<html><body>";
  const std::u16string text(990, u'x'); // each paragraph: 990 + 20 bytes
  const std::string paragraph = "<p align=\"left\">" + std::string(990, 'x') + "</p>";
  bool flushedBeforeEnd = false;
  for (int i = 0; i < 200; ++i) {
    const size_t before = expected.size();
    FormworkAddText(report.get(), text.c_str(), 0, nullptr, 0, 0, 0);
    expected += paragraph;
    // The store is written once the next fragment would fill it, so the
    // file then holds exactly what came before that fragment.
    if (!flushedBeforeEnd && InDocuments("QYReport.htm")) {
      // Worked through: after 63 paragraphs the report has 12 + 63 x 1010 = 63642 bytes and no
      // file exists yet. The 64th would bring it to 64652, so the 63642 bytes go out first and the
      // file appears at i = 63.
      flushedBeforeEnd = true;
      const std::string written = Documents("QYReport.htm");
      EXPECT_EQ(written.size(), before) << "after paragraph " << i;
      EXPECT_TRUE(written == expected.substr(0, before)) << "after paragraph " << i;
      // Together the two bounds pin the size of the store: what was written lies below 64000 and
      // the fragment that forced it out reaches 64000 or more.
      EXPECT_LT(before, 64000u);
      EXPECT_GE(expected.size(), 64000u);
    }
  }
  // One fragment larger than the whole store goes to the file as it is.
  const std::u16string huge(150000, u'y');
  // What the store still holds has to reach the file before this fragment does. The short
  // paragraph after it checks that the builder goes on normally afterwards.
  FormworkAddText(report.get(), huge.c_str(), 2, nullptr, 0, 0, 0);
  expected += "<p align=\"right\">" + std::string(150000, 'y') + "</p>";
  FormworkAddText(report.get(), u"end", 0, nullptr, 0, 0, 0);
  expected += "<p align=\"left\">end</p></body></html>";
  FormworkEnd(report.get());
  // If the file had never appeared early, the checks inside the loop would have been skipped
  // without a failure.
  EXPECT_TRUE(flushedBeforeEnd);
  const std::string written = Documents("QYReport.htm");
  EXPECT_EQ(written.size(), expected.size());
  // Compared as a bool, so that a mismatch does not print several hundred kilobytes; the size
  // check before it gives the first hint.
  EXPECT_TRUE(written == expected);
}

// A caller whose FormworkCreate failed can run through its calls unchecked: FormworkBegin and
// FormworkEnd return 0 for a null report and the other calls do nothing. The device root is new
// for this test, so a file found at the end could come from these calls alone.
TEST_F(MarkupFragments, NullReportsAreIgnored) {
  EXPECT_EQ(FormworkBegin(nullptr, u"x"), 0);
  FormworkAddText(nullptr, u"x", 0, nullptr, 0, 0, 0);
  FormworkBeginTable(nullptr, 100, 1);
  FormworkSetOption(nullptr, FORMWORK_OPTION_NAME, u"x");
  EXPECT_EQ(FormworkEnd(nullptr), 0);
  FormworkDestroy(nullptr);
  EXPECT_FALSE(InDocuments("QYReport.htm"));
}

} // namespace
