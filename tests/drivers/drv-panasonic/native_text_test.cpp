// Text on drv-panasonic: text packets byte for byte, the horizontal position,
// line breaks, PrnWrite, and the size codes of PrnSetFont and PrnSetFontEx.
#include "tests/drivers/drv-panasonic/native_fixture.h"

namespace quillory::test {
namespace {

TEST_F(PanasonicNativeTest, TextGoesOutAtTheCurrentPositionAndLineBreaksReturnIt) {
  StartPrinter();
  PrnJob job = Open();
  const std::string thirtyThree(33, 'x');
  const std::u16string thirtyThree16(33, u'x');
  const struct {
    const char16_t* text;
    std::vector<std::vector<uint8_t>> packets;
  } steps[] = {
      {u"Hello", {TextPayload("Hello", 0)}},          // L = 6; the position moves to 60 dots
      {u"AB", {TextPayload("AB", 75)}},               // 60 dots are 75 tenths of a millimetre
      {u"\r\n", {LineEndPayload()}},                  // one empty packet for CR LF
      {u"\r\nXY", {LineEndPayload(), TextPayload("XY", 0)}},
      {u"A\nB", {TextPayload("A", 30), LineEndPayload(), TextPayload("B", 0)}}, // "A" after "XY"
      {u"\n\n", {LineEndPayload(), LineEndPayload()}}, // two line feeds, two lines
      {u"ab\r\n", {TextPayload("ab\r\n", 0)}},        // a break further in goes with the text
      {thirtyThree16.c_str(), {TextPayload(thirtyThree, 60)}}, // 48 + 396 dots wrap to 0
      {u"z", {TextPayload("z", 0)}},
      {u"", {TextPayload("", 15)}},
  };
  size_t seen = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "step " << (&step - steps));
    EXPECT_EQ(PrnDrawChars(job, step.text, 100, 200), PRN_OK); // x and y are not used
    const auto packets = PacketsFrom(seen);
    ASSERT_EQ(packets.size(), step.packets.size());
    for (size_t i = 0; i < packets.size(); ++i)
      ExpectPacket(packets[i], "PU", static_cast<int>(seen + i + 1), step.packets[i]);
    seen += packets.size();
  }
}

TEST_F(PanasonicNativeTest, WritePrintsTheBytesBeforeTheFirstZeroAsText) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  const unsigned char bytes[] = {0x41, 0x42, 0x00, 0x43};
  EXPECT_EQ(PrnWrite(job, bytes, 4), PRN_OK);
  const unsigned char lineEnd[] = {'\r', '\n'};
  EXPECT_EQ(PrnWrite(job, lineEnd, 2), PRN_OK);
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 2u);
  ExpectPacket(packets[0], "PU", 1, TextPayload("AB", 0));
  ExpectPacket(packets[1], "PU", 2, LineEndPayload());
  EXPECT_TRUE(printer.strayBytes().empty()); // nothing raw
}

TEST_F(PanasonicNativeTest, PointSizesSelectSizeCodes) {
  StartPrinter();
  PrnJob job = Open();
  const struct {
    int points, code;
  } cases[] = {{12, 2}, {30, 2}, {24, 5}, {9, 1}, {0, 1}, {-3, 2}, {10, 2}, {14, 3}, {17, 3}, {18, 4}, {22, 5}, {25, 5}, {26, 2}};
  size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points");
    EXPECT_EQ(PrnSetFont(job, c.points, u"any face"), PRN_OK);
    int width = 0, height = 0;
    EXPECT_EQ(PrnGetCharsWidth(job, u"AB", 5, &width), PRN_OK);
    EXPECT_EQ(width, 2 * 6 * c.code);
    EXPECT_EQ(PrnGetCharHeight(job, &height), PRN_OK);
    EXPECT_EQ(height, 6 * c.code);
    EXPECT_EQ(PrnDrawChars(job, u"\r\n", 0, 0), PRN_OK);
    const auto packets = PacketsFrom(seen++);
    ASSERT_EQ(packets.size(), 1u);
    ExpectPacket(packets[0], "PU", static_cast<int>(seen), LineEndPayload(c.code, c.code));
  }
}

TEST_F(PanasonicNativeTest, NativeSizesAndMultipliersSelectSizeWidthAndHeightCodes) {
  StartPrinter();
  PrnJob job = Open();
  const struct {
    int type, size, widthMult, heightMult;
    int sizeCode, widthCode, heightCode;
  } cases[] = {
      {1, 8, 0, 0, 4, 4, 4},   // a character 24 dots wide
      {1, 30, 3, 2, 6, 6, 4},  // multipliers win over the size
      {1, 26, 0, 0, 1, 1, 1},  {1, 24, 0, 0, 2, 2, 2}, {1, 25, 0, 0, 2, 2, 2}, {1, 15, 0, 0, 2, 2, 2},
      {1, 14, 0, 0, 3, 3, 3},  {1, 10, 0, 0, 3, 3, 3}, {1, 9, 0, 0, 4, 4, 4},  {1, 7, 0, 0, 5, 5, 5},
      {1, 6, 0, 0, 6, 6, 6},   {1, 5, 0, 0, 7, 7, 7},  {1, -4, 0, 0, 7, 7, 7},
      {1, 12, 0, 4, 2, 2, 8},  // height alone
      {1, 12, 5, 0, 2, 2, 2},  // a multiplier above 4 is ignored
      {1, 12, -1, 1, 2, 2, 2}, // as is a negative one
      {0, 24, 3, 3, 5, 5, 5},  // a point size: as PrnSetFont
  };
  size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " multipliers " << c.widthMult << ", " << c.heightMult);
    PrnSetFont(job, 12, u""); // back to code 2 each time
    PrnFontEx font{};
    font.fontSizeType = c.type;
    font.fontSize = c.size;
    font.widthMult = c.widthMult;
    font.heightMult = c.heightMult;
    font.bold = font.italics = font.underline = 1; // not used
    EXPECT_EQ(PrnSetFontEx(job, &font), PRN_OK);
    int width = 0;
    EXPECT_EQ(PrnGetCharsWidth(job, u"A", 1, &width), PRN_OK);
    EXPECT_EQ(width, 6 * c.sizeCode);
    EXPECT_EQ(PrnDrawChars(job, u"\r\n", 0, 0), PRN_OK);
    const auto packets = PacketsFrom(seen++);
    ASSERT_EQ(packets.size(), 1u);
    ExpectPacket(packets[0], "PU", static_cast<int>(seen), LineEndPayload(c.widthCode, c.heightCode));
  }
  EXPECT_EQ(PrnSetFontEx(job, nullptr), PRN_OK);
}

} // namespace
} // namespace quillory::test
