/*
 * Feeds hand-built byte streams to DecodeOneil8i and checks the pages, the command list and the
 * errors that come back. The tests measure positions in printer dots and multiply by kScale to
 * reach page pixels, then ask whether a character cell holds ink instead of comparing glyph
 * shapes. Further checks cover what happens to pages finished before damaged bytes, and how
 * DetectLanguage tells this language from a related one by its first bytes.
 */
#include "tools/decoders/oneil_8i_decoder.h"
#include "tools/decoders/stream_language.h"

#include "tests/tools/decoders/page_ink.h"
#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::InkIn;
using test::Esc;

constexpr int kScale = kOneil8iScale;
// The height of one text line in page pixels; line n starts at row n * kLine.
constexpr int kLine = kOneil8iLineHeight * kScale;

const std::string kWake = std::string(22, '\0') + Esc("@") + Esc("O");

// Each mode byte is followed by its own line of text, so a wrong cell width shows on that line
// alone. The closing form feed comes after a finished line and adds no height, which leaves
// exactly four lines.
TEST(Oneil8iDecoder, ThePrintModeSetsTheCellOfEachCharacter) {
  const std::string stream = kWake + Esc("!") + Bytes({0x05}) + "AB\r\n" + Esc("!") + Bytes({0x20}) + "C\r\n" +
                             Esc("!") + Bytes({0x00}) + "D\tE\r\n" + Esc("!") + Bytes({0x01}) + "F\r\n\x0C";
  const DecodeResult result = DecodeOneil8i(stream);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const PageImage& page = result.pages[0];
  EXPECT_EQ(page.width, 480 * kScale);
  EXPECT_EQ(page.height, 4 * kLine);
  EXPECT_EQ(page.dpi, 180);
  const struct {
    int line, left, width;
    bool ink;
  } cells[] = {
      {0, 0, 3, true},  {0, 3, 3, true},  {0, 6, 20, false}, // condensed Elite: 3 dots
      {1, 0, 12, true}, {1, 12, 20, false},                   // double-width Pica: 12 dots
      {2, 0, 6, true},  {2, 6, 42, false}, {2, 48, 6, true},  // a tab to column 8
      {3, 0, 5, true},  {3, 5, 20, false},                    // Elite: 5 dots
  };
  // The blank ranges matter as much as the inked ones: "AB" in 3-dot cells must end at dot 6, and
  // the tab must leave dots 6 to 47 empty, since column 8 starts at 8 * 6 = 48.
  for (const auto& c : cells)
    EXPECT_EQ(InkIn(page, c.left * kScale, c.line * kLine, c.width * kScale, kLine) > 0, c.ink)
        << "line " << c.line << " from " << c.left;
}

// The same letter is printed plain, bold (0x08) and underlined (0x80) in neighbouring 6-dot cells,
// so a difference in ink comes from the style and not from the glyph.
TEST(Oneil8iDecoder, StylesShowInTheCells) {
  const std::string stream = kWake + "H" + Esc("!") + Bytes({0x08}) + "H" + Esc("!") + Bytes({0x80}) + "H\r\n";
  const DecodeResult result = DecodeOneil8i(stream);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const PageImage& page = result.pages[0];
  const int cell = 6 * kScale;
  const int plain = InkIn(page, 0, 0, cell, kLine);
  EXPECT_GT(InkIn(page, cell, 0, cell, kLine), plain);  // bold is heavier
  // The underline has to fill the bottom pixel row across the whole cell, gaps beside the letter
  // included, so that it joins up under neighbouring characters.
  for (int x = 2 * cell; x < 3 * cell; ++x) EXPECT_TRUE(page.Dot(x, kLine - 1)) << x;  // underlined
  EXPECT_FALSE(page.Dot(cell / 2, kLine - 1));
}

// A line holds 480 / 6 = 80 characters in the default mode, so the 81st x starts a second line at
// the left edge.
TEST(Oneil8iDecoder, LongLinesWrapAndFormFeedsEndPages) {
  const std::string stream = kWake + std::string(81, 'x') + "\r\n\x0C" + "second\r\n" + Esc("{ST?}") + "\x0C" + "third";
  const DecodeResult result = DecodeOneil8i(stream);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 3u);
  EXPECT_EQ(result.pages[0].height, 2 * kLine);
  EXPECT_GT(InkIn(result.pages[0], 0, kLine, 6 * kScale, kLine), 0);  // the 81st character
  EXPECT_EQ(InkIn(result.pages[0], 6 * kScale, kLine, 100, kLine), 0);
  EXPECT_EQ(result.pages[1].height, kLine);
  EXPECT_EQ(result.pages[2].height, kLine);  // text at the end of the stream still makes a page
  std::vector<std::string> commands;
  for (const auto& c : result.commands) commands.push_back(c.text);
  // Line ends are not listed as commands, and the brace command is recorded without its ESC.
  EXPECT_EQ(commands, (std::vector<std::string>{"ESC@", "ESCO", "FF", "{ST?}", "FF"}));
  // Pages count from 0, so the status request sent after "second" belongs to page 1.
  EXPECT_EQ(result.commands[3].page, 1);
}

// The offset is where the faulty command begins, not where reading stopped: "ok" and the form feed
// take 3 bytes, so the ESC is at 3 in each ESC case.
TEST(Oneil8iDecoder, DamageIsReportedWithThePagesBeforeIt) {
  const struct {
    std::string stream;
    std::string error;
    std::size_t offset;
  } cases[] = {
      {"ok\x0C" + Esc("X"), "unknown command ESC 0x58", 3},
      {"ok\x0C" + Esc("!"), "stream ends inside a print mode command", 3},
      {"ok\x0C" + Esc(""), "stream ends inside an ESC command", 3},
      {"ok\x0C" + Esc("{ST?"), "ESC { without its closing brace", 3},
      {"ok\x0C\x01", "control byte 0x01 the printer does not know", 3},
  };
  for (const auto& c : cases) {
    const DecodeResult result = DecodeOneil8i(c.stream);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.errorOffset, c.offset);
    ASSERT_GE(result.pages.size(), 1u) << c.error;
    EXPECT_GT(InkIn(result.pages[0], 0, 0, 12 * kScale, kLine), 0);
  }
}

// The leading NULs are optional for detection; ESC @ followed by ESC O is enough.
TEST(Oneil8iDecoder, IsRecognisedByItsStart) {
  EXPECT_EQ(DetectLanguage(kWake + "text"), StreamLanguage::kOneil8i);
  EXPECT_EQ(DetectLanguage(Esc("@") + Esc("O")), StreamLanguage::kOneil8i);
  EXPECT_EQ(LanguageFromName("oneil-8i"), StreamLanguage::kOneil8i);
  EXPECT_STREQ(LanguageName(StreamLanguage::kOneil8i), "oneil-8i");
  // The O'Neil EZ raster printers wake the same way but go on differently.
  EXPECT_EQ(DetectLanguage(std::string(22, '\0') + Esc("EZ{LP}")), StreamLanguage::kOneil2t);
}

}  // namespace
}  // namespace quillory::decode
