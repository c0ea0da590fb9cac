/*
 * Builds raster streams byte by byte and checks what DecodeCanon makes of them. A page here is
 * kSetUp, then lines with kAdvance between them, then a form feed. One test joins two such pages
 * in a single stream and compares size, resolution and known dots. The other runs a table of
 * damaged streams and looks for a telling piece of each error message.
 */
#include "tools/decoders/canon_decoder.h"

#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::Repeat;

// Parameter counts go low byte first but the resolution goes high byte first: 0x01, 0x2C is the
// 300 dpi checked below.
const std::string kSetUp = Bytes({0x1B, 0x5B, 0x4B, 0x02, 0x00, 0x00, 0x0F}) +
                           Bytes({0x1B, 0x28, 0x64, 0x02, 0x00, 0x01, 0x2C}) + Bytes({0x1B, 0x28, 0x62, 0x01, 0x00, 0x01});
const std::string kAdvance = Bytes({0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x01});

// The count takes in the plane letter, hence the + 1, but not the closing carriage return: six
// packed bytes give 0x07, 0x00.
std::string Line(const std::string& packBits) {
  const int length = static_cast<int>(packBits.size()) + 1;
  return Bytes({0x1B, 0x28, 0x41, length & 0xFF, length >> 8, 'K'}) + packBits + "\r";
}

// A blank Letter page as the driver sends it, byte for byte: 3024 lines of
// runs 128, 128 and 40 zero bytes, advances between them, a form feed.
TEST(CanonDecoder, BlankLetterPageAndKnownLines) {
  // A repeat byte n stands for 257 - n copies: 0x81 gives 128 and 0xD9 gives 40, so a line unpacks
  // to 296 bytes, or 2368 dots.
  const std::string blank = Bytes({0x81, 0x00, 0x81, 0x00, 0xD9, 0x00});
  std::string page = kSetUp + Line(blank);
  for (int i = 1; i < 3024; ++i) page += kAdvance + Line(blank);
  page += "\x0C";
  // A second page: FF FF 0F then zeros, and a line of alternating bytes.
  const std::string second = kSetUp + Line(Bytes({0xFF, 0xFF, 0x00, 0x0F, 0x81, 0x00, 0x81, 0x00, 0xDC, 0x00})) +
                             kAdvance + kAdvance + Line(Repeat(Bytes({0x00, 0xAA, 0x00, 0x55}), 148)) + "\x0C";
  const DecodeResult result = DecodeCanon(page + second);
  ASSERT_TRUE(result.ok()) << result.error << " at " << result.errorOffset;
  ASSERT_EQ(result.pages.size(), 2u);
  EXPECT_EQ(result.pages[0].width, 2368);
  EXPECT_EQ(result.pages[0].height, 3024);
  EXPECT_EQ(result.pages[0].dpi, 300);
  EXPECT_TRUE(result.pages[0].IsBlank());
  const PageImage& known = result.pages[1];
  EXPECT_EQ(known.height, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(known.Row(0)), 4), Bytes({0xFF, 0xFF, 0x0F, 0x00}));
  EXPECT_FALSE(known.IsBlank());
  EXPECT_EQ(known.Row(1)[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(known.Row(2)), 4), Bytes({0xAA, 0x55, 0xAA, 0x55}));
  EXPECT_EQ(result.commands.front().text, "ESC [K 0x00 0x0F");
}

TEST(CanonDecoder, FaultsAreReported) {
  // Unpacks to two zero bytes; the 0xFE line in the table unpacks to three, which makes the
  // lengths differ.
  const std::string line = Line(Bytes({0xFF, 0x00}));
  struct Case {
    const char* name;
    std::string stream;
    const char* message;
  } cases[] = {
      {"line outside raster graphics", line + "\x0C", "outside raster graphics"},
      {"no carriage return", kSetUp + line.substr(0, line.size() - 1) + "\x0C", "carriage return"},
      {"two lines on one line", kSetUp + line + line + "\x0C", "two raster lines on line 0"},
      {"lines of different lengths", kSetUp + line + kAdvance + Line(Bytes({0xFE, 0x00})) + "\x0C", "after lines of 2"},
      {"colour plane", kSetUp + Bytes({0x1B, 0x28, 0x41, 0x03, 0x00, 'C', 0xFF, 0x00}) + "\r\x0C", "black (K)"},
      {"cut-off command", kSetUp + Bytes({0x1B, 0x28, 0x41, 0x09, 0x00, 'K'}), "cut off"},
      {"cut-off PackBits", kSetUp + Line(Bytes({0x03, 0x00})) + "\x0C", "literal run cut off"},
      {"unknown command", Bytes({0x1B, 0x28, 0x7A, 0x00, 0x00}), "unknown command ESC (z"},
      {"no form feed", kSetUp + line, "FF missing"},
      {"stray byte", kSetUp + "x", "unexpected byte 0x78"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = DecodeCanon(c.stream);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
  }
}

}  // namespace
}  // namespace quillory::decode
