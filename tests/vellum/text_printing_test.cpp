// Reports on printers that take text, through the page layer: the line
// printer's stream line by line, and what a driver that draws its own
// barcodes is asked to draw.
#include "tests/pressmark/page_layer/recording_driver_fixture.h"
#include "tests/vellum/report_printing_fixture.h"

using namespace quillory;
using namespace quillory::test;

namespace {

class TextPrinting : public ReportPrinting {};

TEST_F(TextPrinting, ALinePrinterPrintsTheReportAsLinesOfText) {
  UseLinePrinter(); // 79 characters a line, 60 lines a page
  // The second barcode is not to show its text, so a line printer has nothing to print for it and
  // the expected output has an empty line there. The byte \xE9 must come out as it went in.
  const std::string markup =
      "<html><head><title>Not printed</title></head><body>"
      "<PAGEHEADER><p align=\"center\"><b>ACME Supplies</b></p></PAGEHEADER>"
      "<PAGEFOOTER><p align=\"right\">Page <pagenumber></p></PAGEFOOTER>"
      "<p>Invoice for <I>Corvale Tea Rooms</I>, delivered on the &quot;14th&quot;.</p>"
      "<table width=\"50%\" border=\"1\"><tr><td width=\"60%\">Item</td><td align=\"right\">Price</td></tr>"
      "<tr><td>Receipt paper rolls</td><td align=\"right\">24.50</td></tr></table>"
      "<barcode type=\"CODE128\" data=\"INV-42\" height=\"50\" narrow-width=\"2\" wide-width=\"4\" text-visible=\"true\">"
      "<barcode type=\"QRCODE\" data=\"hidden\" height=\"50\" narrow-width=\"2\" wide-width=\"4\" text-visible=\"false\">"
      "<p>caf\xE9</p><raw>\x1B!</raw><pagebreak><p>Second page</p></body></html>";
  ASSERT_EQ(Print(markup), 0);
  // The expected columns follow from 79 characters a line: the 13 of the header centred leave (79
  // - 13) / 2 = 33 spaces before it, and the table at 50% gets 39 characters, borders included.
  std::string expected = std::string(33, ' ') + "ACME Supplies\r\n"
                         "\r\n"
                         "Invoice for Corvale Tea Rooms, delivered on the \"14th\".\r\n"
                         "+----------------------+--------------+\r\n"
                         "| Item                 |        Price |\r\n"
                         "+----------------------+--------------+\r\n"
                         "| Receipt paper rolls  |        24.50 |\r\n"
                         "+----------------------+--------------+\r\n"
                         "INV-42\r\n"
                         "\r\n"
                         "caf\xE9\r\n";
  expected += "\x1B!"; // raw text goes out where it stands, before its line
  // Eleven lines are complete so far, and 48 more line ends make 59.
  for (int line = 11; line < 59; ++line) expected += "\r\n"; // the footer on the last of 60 lines
  // 73 spaces and the six characters of "Page 1" fill the 79 columns.
  expected += std::string(73, ' ') + "Page 1\r\n\f";
  expected += std::string(33, ' ') + "ACME Supplies\r\n\r\nSecond page\r\n";
  for (int line = 3; line < 59; ++line) expected += "\r\n";
  expected += std::string(73, ' ') + "Page 2\r\n\f";
  EXPECT_EQ(Output(), expected);
}

class NativeBarcodes : public ReportPrinting {
protected:
  // The check comes first because a failed ASSERT leaves SetUp at once, before the driver's state
  // is touched. The base fixture's SetUp is replaced, not called.
  void SetUp() override {
    ASSERT_TRUE(driver_.loaded());
    driver_.state().Reset();
    driver_.state().graphical = false;
    driver_.state().pageWidth = 400; // 40 columns
    RecordingDriver::Configure();
  }
  RecordingDriver driver_;
};

TEST_F(NativeBarcodes, ADriverThatDrawsItsOwnGetsItsTypeNumberForEachBarcode) {
  ASSERT_EQ(Print("<barcode type=\"CODE128\" data=\"A1\" height=\"60\" narrow-width=\"2\" wide-width=\"5\" "
                  "text-visible=\"true\"><barcode type=\"7\" data=\"B2\"><barcode type=\"bogus\" data=\"C3\" "
                  "text-visible=\"true\"><barcode type=\"qrcode\" data=\"D4\"><p>after</p>"),
            0);
  using Drawn = std::vector<std::pair<int, std::u16string>>;
  // CODE128 arrives as 2, a number given as the type arrives as it is, and qrcode is found in
  // lower case.
  EXPECT_EQ(driver_.state().barcodes, (Drawn{{2, u"A1"}, {7, u"B2"}, {18, u"D4"}}));
  // An unknown type prints nothing; the text goes on after the barcodes.
  EXPECT_EQ(driver_.state().stream, "\r\n\r\n\r\nafter\r\n\f");
}

TEST_F(NativeBarcodes, ADriverWithoutBarcodesPrintsTheDataWhenItIsToBeSeen) {
  driver_.state().drawBarCodeResult = PRN_ERR_NOT_SUPPORTED;
  ASSERT_EQ(Print("<barcode type=\"CODE39\" data=\"SHOWN\" text-visible=\"true\">"
                  "<barcode type=\"CODE39\" data=\"HIDDEN\" text-visible=\"false\">"),
            0);
  EXPECT_EQ(driver_.state().stream, "SHOWN\r\n\r\n\f");
  // Clears the first print's record, then repeats the settings from SetUp, since the second case
  // needs the same page.
  driver_.state().Reset();
  driver_.state().graphical = false;
  driver_.state().pageWidth = 400;
  driver_.state().drawBarCodeResult = PRN_ERR_BAD_OPTION; // a type the driver does not know
  ASSERT_EQ(Print("<barcode type=\"CODE39\" data=\"UNKNOWN\" text-visible=\"true\"><p>x</p>"), 0);
  // Unlike an unsupported call, a rejected type does not fall back to text: UNKNOWN is missing
  // although it was to be visible, and just its line end remains.
  EXPECT_EQ(driver_.state().stream, "\r\nx\r\n\f");
}

} // namespace
