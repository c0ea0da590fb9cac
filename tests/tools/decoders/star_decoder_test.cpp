/*
 * Builds Star raster jobs by hand and checks what DecodeStarRaster makes of them: page sizes,
 * dots, the list of recorded commands and the error texts. A job here is kHeader, then skips and
 * lines, then kPageEnd, repeated per page, because a page end leaves raster mode and the next
 * header enters it again. Skip and Line follow the wire format byte for byte, so a test can cut or
 * misplace a piece and know what is wrong with it. Jobs are read in two ways: with a page height
 * in lines as second argument, or without one, where a page is as tall as the paper fed for it.
 */
#include "tools/decoders/star_decoder.h"

#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::Esc;

// The page header as the Star driver sends it.
const std::string kHeader = Bytes({0x1B, 0x1E, 0x6D, 0x30, 0x1B, 0x07, 0x01, 0x01, 0x1B, 0x1E, 0x43, 0x30}) +
                            Esc("*rR") + Esc("*rA") + Esc("*rQ1") + Bytes({0}) + Esc("*rT2") + Bytes({0}) +
                            Esc("*rF1") + Bytes({0}) + Esc("*rE1") + Bytes({0, 0}) + Esc("*rP0") + Bytes({0, 0});
// The page end (ESC FF EOT) has to come before ESC*rB leaves raster mode; outside raster mode it
// is an error, as a case further down checks.
const std::string kPageEnd = Bytes({0x1B, 0x0C, 0x04}) + Esc("*rB");

// The digits are plain decimal text and the number ends at the NUL, so Skip(3) is ESC*rY3 followed
// by two zero bytes.
std::string Skip(int lines) { return Esc("*rY" + std::to_string(lines)) + Bytes({0, 0}); }
// One raster line: 'b', the byte count low byte first, then the data. A count of 72 is sent as 72,
// 0 and one of 300 as 44, 1. The data is zero apart from its first byte.
std::string Line(int bytes, int first) {
  std::string line = "b" + Bytes({bytes % 256, bytes / 256}) + std::string(static_cast<std::size_t>(bytes), '\0');
  // Index 3 is the first data byte, after 'b' and the two count bytes, so `bytes` must be at least
  // 1.
  line[3] = static_cast<char>(first);
  return line;
}

TEST(StarDecoder, ExamplePageAndEveryHeaderCommandRecognised) {
  const DecodeResult result = DecodeStarRaster(kHeader + Skip(3) + Line(72, 0x80) + kPageEnd);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  EXPECT_EQ(result.pages[0].width, 576);
  EXPECT_EQ(result.pages[0].height, 4);
  EXPECT_EQ(result.pages[0].InkedRows(), 1);
  EXPECT_TRUE(result.pages[0].Dot(0, 3));
  EXPECT_FALSE(result.pages[0].Dot(1, 3));
  std::vector<std::string> commands;
  for (const auto& c : result.commands) commands.push_back(c.text);
  // The skip is recorded as a command, but the raster line is not, and neither are the NUL bytes
  // that end the parameters.
  EXPECT_EQ(commands, (std::vector<std::string>{"ESC RS m 48", "ESC BEL 1 1", "ESC RS C 48", "ESC*rR", "ESC*rA",
                                                "ESC*rQ1", "ESC*rT2", "ESC*rF1", "ESC*rE1", "ESC*rP0", "ESC*rY3",
                                                "ESC FF EOT", "ESC*rB"}));
}

TEST(StarDecoder, SkipCarriedIntoTheNextPageLandsOnTheRightPage) {
  // Page 1 (10 lines): ink on line 2, so 7 blank lines stay pending. Page 2:
  // ink on line 4, sent after one skip of 7 + 4 lines. Page 3 is blank.
  const std::string job = kHeader + Skip(2) + Line(49, 0x01) + kPageEnd + kHeader + Skip(11) + Line(49, 0xF0) +
                          kPageEnd + kHeader + kPageEnd;
  const DecodeResult byCanvas = DecodeStarRaster(job, 10);
  ASSERT_TRUE(byCanvas.ok()) << byCanvas.error;
  ASSERT_EQ(byCanvas.pages.size(), 3u);
  for (const PageImage& page : byCanvas.pages) {
    // 49 bytes make 392 dots. The third page has no line of its own and still gets this width.
    EXPECT_EQ(page.width, 392);
    EXPECT_EQ(page.height, 10);
  }
  // 0x01 is the low bit, the eighth dot from the left. The 0xF0 on the next page inks dots 0 to 3.
  EXPECT_TRUE(byCanvas.pages[0].Dot(7, 2));
  EXPECT_EQ(byCanvas.pages[0].InkedRows(), 1);
  EXPECT_TRUE(byCanvas.pages[1].Dot(0, 4));
  EXPECT_TRUE(byCanvas.pages[1].Dot(3, 4));
  EXPECT_EQ(byCanvas.pages[1].InkedRows(), 1);
  EXPECT_TRUE(byCanvas.pages[2].IsBlank());

  // Read as paper fed per page, the second page starts with the first one's
  // blank bottom.
  const DecodeResult byPaper = DecodeStarRaster(job);
  ASSERT_TRUE(byPaper.ok()) << byPaper.error;
  ASSERT_EQ(byPaper.pages.size(), 3u);
  EXPECT_EQ(byPaper.pages[0].height, 3);
  EXPECT_EQ(byPaper.pages[1].height, 12);
  EXPECT_TRUE(byPaper.pages[1].Dot(0, 11));
  EXPECT_EQ(byPaper.pages[2].height, 0);

  // A skip that forgot the pending lines puts page 2's ink on page 1.
  const std::string lost = kHeader + Skip(2) + Line(49, 0x01) + kPageEnd + kHeader + Skip(4) + Line(49, 0xF0) + kPageEnd;
  const DecodeResult wrong = DecodeStarRaster(lost, 10);
  EXPECT_FALSE(wrong.ok());
  EXPECT_NE(wrong.error.find("outside page 2"), std::string::npos) << wrong.error;
  // More lines than the page holds.
  EXPECT_FALSE(DecodeStarRaster(kHeader + Skip(10) + Line(49, 1) + kPageEnd, 10).ok());
}

TEST(StarDecoder, CutAndCashDrawerBetweenPagesAreRecorded) {
  // Between pages the printer is in line mode: ESC d n cuts, BEL opens the drawer.
  const DecodeResult result =
      DecodeStarRaster(kHeader + Line(72, 1) + kPageEnd + Bytes({0x1B, 'd', 2, 0x07}) + kHeader + kPageEnd);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 2u);
  std::vector<std::string> between;
  // Here c.page counts from 0, so "before page 1" means after the first page and before the
  // second.
  for (const auto& c : result.commands)
    if (c.text == "ESC d 2" || c.text == "BEL") between.push_back(c.text + " before page " + std::to_string(c.page));
  EXPECT_EQ(between, (std::vector<std::string>{"ESC d 2 before page 1", "BEL before page 1"}));
  // Inside raster mode neither is a command.
  EXPECT_FALSE(DecodeStarRaster(kHeader + Bytes({0x1B, 'd', 2}) + kPageEnd).ok());
  EXPECT_FALSE(DecodeStarRaster(kHeader + Bytes({0x07}) + kPageEnd).ok());
  // Outside raster mode ESC d is accepted, as with the 2 above, so this failure comes from the
  // value 9 and the next one from the absent value.
  EXPECT_FALSE(DecodeStarRaster(Bytes({0x1B, 'd', 9})).ok());
  EXPECT_FALSE(DecodeStarRaster(Bytes({0x1B, 'd'})).ok());
}

TEST(StarDecoder, MalformedStreamsAreErrors) {
  struct Case {
    const char* name;
    std::string stream;
    const char* message;
  };
  // Cases that need raster mode start with kHeader; those about being outside it leave it out.
  const Case cases[] = {
      {"line outside raster mode", Line(72, 1), "outside raster mode"},
      {"line cut off", kHeader + "b" + Bytes({72, 0, 1, 2}), "cut off"},
      {"line widths differ", kHeader + Line(72, 1) + Line(48, 1), "after lines of 72"},
      {"skip without NUL", kHeader + Esc("*rY3") + "b", "ended by NUL"},
      {"skip without digits", kHeader + Esc("*rY") + Bytes({0, 0}), "ended by NUL"},
      {"skip of zero", kHeader + Skip(0), "skip of 0"},
      {"huge skip number", kHeader + Esc("*rY1234567890") + Bytes({0}), "too large"},
      {"page never ended", kHeader + Line(72, 1), "before the page end"},
      {"page end outside raster mode", Bytes({0x1B, 0x0C, 0x04}), "outside raster mode"},
      {"unknown ESC FF mode", kHeader + Bytes({0x1B, 0x0C, 0x07}), "ESC FF followed"},
      {"unknown raster command", kHeader + Esc("*rZ"), "unknown command"},
      {"unknown ESC command", Esc("@"), "unknown command"},
      {"cut-off header command", Bytes({0x1B, 0x1E, 0x6D}), "cut off"},
      {"stray text", std::string("hello"), "unexpected byte"},
      {"raster mode entered twice", Esc("*rA") + Esc("*rA"), "already in raster mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = DecodeStarRaster(c.stream);
    EXPECT_FALSE(result.ok());
    // The message is checked as well as the failure, so a stream refused for some other reason
    // does not pass.
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
  }
  // Feeding paper far beyond any page never allocates a giant page.
  std::string far = kHeader;
  // Nine digits are still accepted as one skip, unlike the ten-digit number above. The sum is what
  // grows: the third skip already takes it past the largest 32-bit signed integer.
  for (int i = 0; i < 20; ++i) far += Skip(999999999);
  EXPECT_FALSE(DecodeStarRaster(far + kPageEnd).ok());
}

}  // namespace
}  // namespace quillory::decode
