/*
 * Checks DecodeOneilEz, which turns EZ streams into page images for two head widths, the line size
 * in bytes being passed by the caller. A stream is made of "A" skips, blocks between ESC B and ESC
 * E, and "G" lines written as pairs of value and count that must add up to the line size. The
 * tests follow such streams to exact rows and dots, and then break one rule at a time to see the
 * matching error.
 */
#include "tools/decoders/oneil_decoder.h"

#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::Esc;
using test::Repeat;

const std::string kWakeUp = std::string(20, '\0') + std::string(1, '\0') + std::string(1, '\0') + Esc("EZ{LP}");
// This sequence opens a page: sent a second time it starts the next one, while a lone EZ{LP}
// between blocks does not.
const std::string kPrologue4t = Esc("EZ{BACK:10}") + Esc("EZ{AHEAD:9}") + Esc("EZ{LP}");

// One 4T line whose first byte is `first`, the rest zero.
std::string Line4t(int first) { return "G" + Bytes({first, 0x01, 0x00, 0x67}); }

TEST(OneilDecoder, FourInchExampleDecodesToItsTwoLines) {
  // Each line is one byte of 0xFF and 0x67 = 103 zero bytes, together the 104 bytes of an 832-dot
  // line. The skip of 0x0A puts them on rows 10 and 11.
  const std::string job = kWakeUp + kPrologue4t + "A" + Bytes({0x0A}) + Esc("B") + Line4t(0xFF) + Line4t(0xFF) + Esc("E");
  const DecodeResult result = DecodeOneilEz(job, kOneil4tLineBytes);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const PageImage& page = result.pages[0];
  EXPECT_EQ(page.width, 832);
  EXPECT_EQ(page.height, 12);  // the blank bottom of the page is never sent
  EXPECT_EQ(page.InkedRows(), 2);
  for (int y : {10, 11}) {
    for (int x = 0; x < 8; ++x) EXPECT_TRUE(page.Dot(x, y));
    EXPECT_FALSE(page.Dot(8, y));
  }
  std::vector<std::string> commands;
  for (const auto& c : result.commands) commands.push_back(c.text);
  // Only EZ commands are listed, the first being the one that ends the wake-up; skips and block
  // marks are not.
  EXPECT_EQ(commands, (std::vector<std::string>{"EZ{LP}", "EZ{BACK:10}", "EZ{AHEAD:9}", "EZ{LP}"}));
}

TEST(OneilDecoder, FourInchPagesBlocksAndLongSkips) {
  // Page 1: 300 blank lines (two skips), then 201 printed lines split into a
  // 200-line block and a 1-line block. Page 2 is blank: only its prologue.
  std::string page1 = kPrologue4t + "A" + Bytes({0xFF}) + "A" + Bytes({0x2D}) + Esc("B") +
                      Repeat(Line4t(0x80), 200) + Esc("E") + Esc("EZ{LP}") + Esc("B") + Line4t(0x01) + Esc("E");
  const DecodeResult result = DecodeOneilEz(kWakeUp + page1 + kPrologue4t, kOneil4tLineBytes);
  ASSERT_TRUE(result.ok()) << result.error;
  // A prologue with nothing after it still counts as a page, of height 0.
  ASSERT_EQ(result.pages.size(), 2u);
  const PageImage& first = result.pages[0];
  EXPECT_EQ(first.height, 501);
  // A skip count is one byte, so 300 blank lines are sent as 255 + 45 and printing starts on row
  // 300. The 200-line block then ends on row 499 and the single line lands on row 500.
  EXPECT_FALSE(first.Dot(0, 299));
  EXPECT_TRUE(first.Dot(0, 300));
  EXPECT_TRUE(first.Dot(0, 499));
  // The highest bit is the leftmost dot: 0x80 inks dot 0 in the first block, 0x01 inks dot 7 in
  // the second.
  EXPECT_FALSE(first.Dot(7, 499));
  EXPECT_TRUE(first.Dot(7, 500));
  EXPECT_EQ(first.InkedRows(), 201);
  EXPECT_EQ(result.pages[1].height, 0);
}

// The runs add up to 1 + 2 + 44 + 1 = 48 bytes.
TEST(OneilDecoder, TwoInchStreamIsOneStripAndRunsMayMixValues) {
  // 48-byte lines; a run list with several values, and a blank run inside
  // the block.
  const std::string line = "G" + Bytes({0x00, 0x01, 0xAA, 0x02, 0x00, 0x2C, 0x0F, 0x01});
  const std::string job = kWakeUp + Esc("B") + line + "A" + Bytes({0x03}) + line + Esc("E") + "A" + Bytes({0x05}) +
                          Esc("B") + line + Esc("E");
  const DecodeResult result = DecodeOneilEz(job, kOneil2tLineBytes);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const PageImage& strip = result.pages[0];
  EXPECT_EQ(strip.width, 384);
  EXPECT_EQ(strip.height, 11);
  // The skip of 3 inside the block moves the second line from row 1 to row 4, and the skip of 5
  // after the block moves the third from row 5 to row 10.
  for (int y : {0, 4, 10}) {
    EXPECT_EQ(strip.Row(y)[0], 0x00);
    EXPECT_EQ(strip.Row(y)[1], 0xAA);
    EXPECT_EQ(strip.Row(y)[2], 0xAA);
    EXPECT_EQ(strip.Row(y)[3], 0x00);
    EXPECT_EQ(strip.Row(y)[47], 0x0F);
  }
  EXPECT_EQ(strip.InkedRows(), 3);
  // The same stream read with the 4-inch width does not fit.
  EXPECT_FALSE(DecodeOneilEz(job, kOneil4tLineBytes).ok());
}

// Each stream breaks one rule and is otherwise well formed where that matters. The line outside a
// block is a full 0x30 = 48 bytes, for example, so only the absent ESC B can be the cause, while
// 0x31 = 49 is one byte too many.
TEST(OneilDecoder, MalformedStreamsAreErrors) {
  struct Case {
    const char* name;
    std::string stream;
    const char* message;
  };
  const Case cases[] = {
      {"line longer than the head", Esc("B") + "G" + Bytes({0x00, 0x31}), "more than 48"},
      {"line cut off", Esc("B") + "G" + Bytes({0x00, 0x10}), "cut off"},
      {"run of zero bytes", Esc("B") + "G" + Bytes({0x00, 0x00}), "run of 0"},
      {"line outside a block", "G" + Bytes({0x00, 0x30}), "outside a graphics block"},
      {"block never ended", Esc("B") + "G" + Bytes({0x00, 0x30}), "ESC E missing"},
      {"block ended twice", Esc("B") + Esc("E") + Esc("E"), "outside a graphics block"},
      {"block started twice", Esc("B") + Esc("B"), "inside a graphics block"},
      {"skip of zero", "A" + Bytes({0x00}), "count of 0"},
      {"skip cut off", std::string("A"), "cut off"},
      {"unknown EZ command", Esc("EZ{FOO}"), "unknown EZ command"},
      {"EZ without brace", Esc("EZ{LP"), "closing brace"},
      {"EZ number not a number", Esc("EZ{BACK:x}"), "unknown EZ command"},
      {"NUL inside a block", Esc("B") + Bytes({0x00}), "NUL byte inside"},
      {"unknown escape", Esc("Q"), "unknown command"},
      {"stray byte", std::string("Z"), "unexpected byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = DecodeOneilEz(c.stream, kOneil2tLineBytes);
    EXPECT_FALSE(result.ok());
    // Only a fragment is compared, so the rest of the wording may change without breaking the
    // test.
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
  }
  // A line size of 0 is refused even when there is nothing to decode.
  EXPECT_FALSE(DecodeOneilEz("", 0).ok());
}

}  // namespace
}  // namespace quillory::decode
