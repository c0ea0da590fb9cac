/*
 * Builds printer streams byte by byte, decodes them with DecodePaxar and checks the page bitmaps,
 * barcode records and error text that come back. The decoding tests start their streams with
 * kOpen, so a case differs just in what follows it. Text and logos are measured by counting black
 * dots in rectangles, and barcodes are confirmed by scanning the page image as well as by the
 * record the decoder returns.
 */
#include "tools/decoders/paxar_decoder.h"
#include "tools/decoders/stream_language.h"

#include "tests/support/barcode_reader.h"
#include "tests/tools/decoders/page_ink.h"
#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::InkIn;
using test::Esc;

// Font 3 is selected last, so text that follows is 10 dots wide a letter and 21 high unless a test
// picks another font.
const std::string kOpen = "\x18" + Esc("P#") + Esc("k3");

TEST(PaxarDecoder, EachFontHasItsCellWidth) {
  std::string stream = kOpen;
  // CR LF ends the line for each font, so the five stack in bands of 21 dots: font n starts at y =
  // (n - 1) * 21.
  for (char font : {'1', '2', '3', '4', '5'}) stream += Esc(std::string("k") + font) + "MM\r\n";
  stream += "\x0C";
  const PaxarDecodeResult result = DecodePaxar(stream);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const PageImage& page = result.pages[0];
  EXPECT_EQ(page.width, 576);
  EXPECT_EQ(page.height, 5 * 21);
  const int widths[] = {16, 12, 10, 9, 8};
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(testing::Message() << "font " << line + 1);
    const int w = widths[line];
    EXPECT_GT(InkIn(page, 0, line * 21, w, 21), 0);
    EXPECT_GT(InkIn(page, w, line * 21, w, 21), 0);
    // Two letters take 2 * w dots, so ink beyond them would mean wider cells than the table says:
    // for font 1 the 544 dots from x = 32 must be white.
    EXPECT_EQ(InkIn(page, 2 * w, line * 21, 576 - 2 * w, 21), 0);
  }
  // Fonts 2 and 4 are the bold forms: heavier than 3 and 5 for the same letter.
  EXPECT_GT(InkIn(page, 0, 21, 12, 21), InkIn(page, 0, 42, 10, 21));
}

TEST(PaxarDecoder, DotRowsLogosAndLabels) {
  // A row is 72 bytes for 576 dots, high bit leftmost: 0x81 blackens dots 0 and 7, and the last
  // byte's 0x01 blackens dot 575.
  std::string row = std::string(72, '\0');
  row[0] = '\x81';
  row[71] = '\x01';
  const std::string stream = kOpen + "A" + Esc("V") + Bytes({1, 0}) + row + Esc("Lg0") + "\x0C" + Esc("V") +
                             Bytes({1, 0}) + row + "\x0C";
  const PaxarDecodeResult result = DecodePaxar(stream);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 2u);
  const PageImage& first = result.pages[0];
  // The text line is ended before the row; the row is exact; the logo box follows.
  EXPECT_EQ(first.height, 21 + 1 + kLogoBoxHeight);
  EXPECT_EQ(first.Row(21)[0], 0x81);
  EXPECT_EQ(first.Row(21)[71], 0x01);
  // Leaves out the first byte's dots, so the single dot counted is 575.
  EXPECT_EQ(InkIn(first, 8, 21, 568, 1), 1);
  EXPECT_EQ(InkIn(first, 0, 22, kLogoBoxWidth, 1), kLogoBoxWidth);  // the box's top edge
  EXPECT_GT(InkIn(first, 2, 24, kLogoBoxWidth - 4, kLogoBoxHeight - 4), 0);  // its label
  // The form feed starts the height afresh: this page is as tall as its one dot row.
  EXPECT_EQ(result.pages[1].height, 1);
}

TEST(PaxarDecoder, BarcodesAreDrawnAndReadBack) {
  // Digit 4 serves both EAN forms, and the data length decides: 13 digits give EAN-13, 8 give
  // EAN-8.
  const struct {
    char digit;
    std::string data;
    const char* symbology;
    std::string scanned;
  } cases[] = {
      {'2', "PAXAR-6017", "CODE-128", "PAXAR-6017"},
      {'1', "LABEL42", "CODE-39", "LABEL42"},
      {'4', "5901234123457", "EAN-13", "5901234123457"},
      {'4', "96385074", "EAN-8", "96385074"},
      {'3', "12345670", "I2/5", "12345670"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // After the digit come the data length and the bar height, one byte each: LABEL42 is sent as
    // 1, 7, 60 and its seven characters. No form feed follows, so the end of the stream has to
    // complete the page.
    const std::string stream = kOpen + Esc("Z") + c.digit + static_cast<char>(c.data.size()) + Bytes({60}) + c.data;
    const PaxarDecodeResult result = DecodePaxar(stream);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.barcodes.size(), 1u);
    EXPECT_EQ(result.barcodes[0].data, c.data);
    EXPECT_EQ(result.barcodes[0].barHeight, 60);
    EXPECT_TRUE(result.barcodes[0].textVisible);
    ASSERT_EQ(result.pages.size(), 1u);
    // At least, not exactly, since the visible text may add to the 60 dots of the bars.
    EXPECT_GE(result.pages[0].height, 60);
    EXPECT_EQ(quillory::test::ReadBarcodes(result.pages[0]),
              std::vector<std::string>{std::string(c.symbology) + ":" + c.scanned});
  }
}

TEST(PaxarDecoder, DamageIsReported) {
  const struct {
    std::string stream;
    std::string error;
  } cases[] = {
      {kOpen + Esc("V") + Bytes({1, 0}) + "short", "stream ends inside a dot row"},
      {kOpen + Esc("V") + Bytes({2, 0}) + std::string(72, '\0'), "dot row command with parameters other than 01 00"},
      {kOpen + Esc("k7"), "font 7 the printer does not have"},
      {kOpen + Esc("Z2") + Bytes({5, 40}) + "ab", "stream ends inside barcode data"},
      {kOpen + Esc("Z9") + Bytes({1, 40}) + "a", "barcode symbology 0x39 the printer does not have"},
      {kOpen + Esc("Q"), "unknown command ESC 0x51"},
      {kOpen + Esc("Lx0"), "unknown command ESC 0x4C"},
      {kOpen + "\x07", "control byte 0x07 the printer does not know"},
  };
  // The whole text is compared, so a change of wording in the decoder has to be made here too.
  for (const auto& c : cases) EXPECT_EQ(DecodePaxar(c.stream).error, c.error);
  // Data a symbology cannot encode still takes its place, as a box.
  const PaxarDecodeResult letters = DecodePaxar(kOpen + Esc("z4") + Bytes({3, 40}) + "abc");
  EXPECT_TRUE(letters.ok()) << letters.error;
  ASSERT_EQ(letters.pages.size(), 1u);
  EXPECT_EQ(letters.pages[0].height, 40);
}

// The leading 0x18 is not needed for recognition, and the name must convert in both directions.
TEST(PaxarDecoder, IsRecognisedByItsStart) {
  EXPECT_EQ(DetectLanguage(kOpen + "x"), StreamLanguage::kPaxar);
  EXPECT_EQ(DetectLanguage(Esc("k3") + "x"), StreamLanguage::kPaxar);
  EXPECT_EQ(LanguageFromName("paxar"), StreamLanguage::kPaxar);
  EXPECT_STREQ(LanguageName(StreamLanguage::kPaxar), "paxar");
}

}  // namespace
}  // namespace quillory::decode
