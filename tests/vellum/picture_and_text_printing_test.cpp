// Pictures, italic runs and the markup's text encoding, printed through the
// renderer on real drivers and read back from their streams.
#include "tests/imgdecmp/image_writers.h"
#include "tests/vellum/page_ink.h"
#include "tests/vellum/report_printing_fixture.h"

using namespace quillory;
using namespace quillory::test;

namespace {

class PicturePrinting : public ReportPrinting {
protected:
  // A 200 x 100 picture of one grey (24 bits) in the device root.
  std::string GreyPicture(uint8_t grey) {
    BmpSpec spec;
    spec.width = 200;
    spec.height = 100;
    spec.colours = {Rgb{grey, grey, grey}};
    spec.dots.assign(static_cast<size_t>(spec.width * spec.height), 0);
    const Bytes bytes = WriteBmp(spec);
    root_.WriteFile("grey.bmp", std::string(bytes.begin(), bytes.end()));
    return root_.File("grey.bmp").string();
  }

  // The share of black dots in the picture's box: the ink's bounding box on
  // the only page.
  static double BlackShare(const decode::PageImage& page, int* width, int* height) {
    const auto bands = InkBands(page);
    if (bands.size() != 1) return -1;
    const Span columns = InkColumns(page, bands[0].first, bands[0].last);
    *width = columns.last - columns.first + 1;
    *height = bands[0].last - bands[0].first + 1;
    long black = 0;
    for (int y = bands[0].first; y <= bands[0].last; ++y)
      for (int x = columns.first; x <= columns.last; ++x) black += page.Dot(x, y) ? 1 : 0;
    return static_cast<double>(black) / (static_cast<double>(*width) * *height);
  }
};

TEST_F(PicturePrinting, AGreyPictureInAReportPrintsAsAPatternOfDotsOnPclAndStar) {
  const std::string picture = GreyPicture(128);
  for (const char* printer : {"PCL", "Star"}) {
    SCOPED_TRACE(printer);
    std::string(printer) == "PCL" ? UsePcl() : UseStar();
    ASSERT_EQ(Print("<p>Logo:</p><pagebreak><img src=\"" + picture + "\" width=\"200\" height=\"100\">"), 0);
    const auto pages = std::string(printer) == "PCL" ? PclPages() : StarPages();
    ASSERT_EQ(pages.size(), 2u);
    int width = 0, height = 0;
    const double share = BlackShare(pages[1], &width, &height);
    // Half the dots black, spread over the whole picture: neither a solid
    // block nor nothing.
    EXPECT_NEAR(share, 0.5, 0.1);
    EXPECT_NEAR(width, 200, 4);
    EXPECT_NEAR(height, 100, 4);
  }
}

TEST_F(PicturePrinting, AnItalicRunTakesNoMoreRoomThanItsText) {
  UsePcl();
  // The bar after the italic words stands where it stands when it is part
  // of the same italic text: the italic run is measured as a whole, not
  // word by word with room for the slant after each word.
  ASSERT_EQ(Print("<p><font face=\"Times New Roman\" pts=\"24\"><I>a b c d e f g h i j</I>|</font></p>"
                  "<p><font face=\"Times New Roman\" pts=\"24\"><I>a b c d e f g h i j|</I></font></p>"),
            0);
  const auto pages = PclPages();
  ASSERT_EQ(pages.size(), 1u);
  const auto bands = InkBands(pages[0]);
  ASSERT_EQ(bands.size(), 2u);
  const int first = InkColumns(pages[0], bands[0].first, bands[0].last).last;
  const int second = InkColumns(pages[0], bands[1].first, bands[1].last).last;
  EXPECT_NEAR(first, second, 12);
}

TEST_F(PicturePrinting, UnicodeMarkupIsReadAsUnicodeWhenItSaysSo) {
  UseLinePrinter();
  struct Case {
    const char* name;
    std::string markup;
    std::string printed; // in the printer's code page
  };
  const std::vector<Case> cases = {
      {"byte-order mark", "\xEF\xBB\xBF<html><body><p>Malm\xC3\xB6</p></body></html>", "Malm\xF6"},
      {"meta charset", "<html><head><meta charset=\"utf-8\"><title>x</title></head><body><p>Malm\xC3\xB6</p></body></html>",
       "Malm\xF6"},
      {"content type", "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>"
                       "<body><p>Malm\xC3\xB6 &amp; caf\xC3\xA9</p></body></html>",
       "Malm\xF6 & caf\xE9"},
      {"no declaration", "<html><body><p>Malm\xF6</p></body></html>", "Malm\xF6"},
      {"another charset", "<html><head><meta charset=\"windows-1252\"></head><body><p>Malm\xC3\xB6</p></body></html>",
       "Malm\xC3\xB6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Print(c.markup), 0);
    EXPECT_EQ(Output(), c.printed + "\r\n\f");
  }
}

} // namespace
