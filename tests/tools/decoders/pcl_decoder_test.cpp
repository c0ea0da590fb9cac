/*
 * Feeds hand-built PCL raster jobs to DecodePcl and checks the dots or the error that result.
 * RasterHeader opens the raster, Row adds encoded rows, and a complete page then needs ESC*rC
 * followed by ESC E; the malformed cases break that order or the sizes on purpose. Good streams
 * are checked by their dots, bad ones by a part of the message, and cut or damaged ones by whether
 * the returned bitmaps still match their stated size.
 */
#include "tools/decoders/pcl_decoder.h"

#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>

#include <random>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::Esc;
using test::Repeat;

// Width and height come before ESC*r1A because the decoder refuses to start a raster without them.
// The compression method is set after the start and holds for the rows that follow.
std::string RasterHeader(int dots, int rows, int method = 1) {
  return Esc("*r0F") + Esc("*t300R") + Esc("*r" + std::to_string(dots) + "S") + Esc("*r" + std::to_string(rows) + "T") +
         Esc("*r1A") + Esc("*b" + std::to_string(method) + "M");
}

// The count is that of the encoded bytes, not of the row they unpack to: a blank Letter row goes
// out as ESC*b4W although its four bytes stand for 300.
std::string Row(const std::string& encoded) { return Esc("*b" + std::to_string(encoded.size()) + "W") + encoded; }

// The whole job of one blank portrait Letter page, byte for byte as the PCL
// driver sends it: start, six set-up commands, 3120 run-length rows, end of
// raster, reset, and the start bytes of the next page.
TEST(PclDecoder, BlankLetterJobIsOneWhitePage) {
  // A run is a count less one and a value: FF 00 is 256 zeros and 2B 00 is 44, together the 300
  // bytes of 2400 dots. The closing ESC* has no raster after it, so it must not add a second page.
  const std::string job = Esc("*") + RasterHeader(2400, 3120) + Repeat(Row(Bytes({0xFF, 0x00, 0x2B, 0x00})), 3120) +
                          Esc("*rC") + Esc("E") + Esc("*");
  const DecodeResult result = DecodePcl(job);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const PageImage& page = result.pages[0];
  EXPECT_EQ(page.width, 2400);
  EXPECT_EQ(page.height, 3120);
  EXPECT_EQ(page.rowBytes, 300);
  EXPECT_EQ(page.dpi, 300);
  EXPECT_TRUE(page.IsBlank());
}

TEST(PclDecoder, EveryCompressionMethodGivesTheSameRow) {
  // A 40-dot row: FF FF FF 00 0F.
  const std::string expected = Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x0F});
  struct Case {
    int method;
    std::string data;
  };
  // In method 1, 02 FF is a count less one and a value, so three FF bytes. Method 2 is PackBits: a
  // control byte n up to 127 copies the next n + 1 bytes, and one above 128 repeats the next byte
  // 257 - n times, so FE gives 257 - 254 = 3.
  const Case cases[] = {
      {0, expected},
      {1, Bytes({0x02, 0xFF, 0x00, 0x00, 0x00, 0x0F})},
      {1, Bytes({0x00, 0xFF, 0x01, 0xFF, 0x00, 0x00, 0x00, 0x0F})},  // a run cut in two
      {2, Bytes({0xFE, 0xFF, 0x01, 0x00, 0x0F})},                      // repeat 3, literal 2
      {2, Bytes({0x80, 0x04, 0xFF, 0xFF, 0xFF, 0x00, 0x0F})},          // no-op, literal 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method));
    // The same row is sent twice, so a decoder that carried something over from the first would
    // get the second wrong.
    const DecodeResult result = DecodePcl(RasterHeader(40, 2, c.method) + Row(c.data) + Row(c.data) + Esc("*rC") + Esc("E"));
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.pages.size(), 1u);
    for (int y = 0; y < 2; ++y)
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(result.pages[0].Row(y)), 5), expected);
  }
}

// In the middle row 02 FF gives three bytes, 00 00 and 00 0F give one each, and FF 00 with 26 00
// gives 256 + 39 = 295 zeros, which again fills 300 bytes.
TEST(PclDecoder, RunLengthExampleRowAndDotPositions) {
  // 300-byte row FF FF FF 00 0F + 295 zeros, sent as the driver encodes it.
  const std::string job = RasterHeader(2400, 3) + Row(Bytes({0xFF, 0x00, 0x2B, 0x00})) +
                          Row(Bytes({0x02, 0xFF, 0x00, 0x00, 0x00, 0x0F, 0xFF, 0x00, 0x26, 0x00})) + Esc("*rC") + Esc("E");
  const DecodeResult result = DecodePcl(job);
  ASSERT_TRUE(result.ok()) << result.error;
  const PageImage& page = result.pages.at(0);
  EXPECT_EQ(page.InkedRows(), 1);
  for (int x = 0; x < 24; ++x) EXPECT_TRUE(page.Dot(x, 1)) << x;
  // Byte 3 is 00 and covers dots 24 to 31. Byte 4 is 0F: its high half keeps dots 32 to 35 white
  // and its low half blackens 36 to 39.
  for (int x = 24; x < 36; ++x) EXPECT_FALSE(page.Dot(x, 1)) << x;
  for (int x = 36; x < 40; ++x) EXPECT_TRUE(page.Dot(x, 1)) << x;
  EXPECT_FALSE(page.Dot(40, 1));
  EXPECT_FALSE(page.Dot(2399, 1));
  // The third row was announced but not sent: it stays white.
  EXPECT_FALSE(page.Dot(0, 2));
}

TEST(PclDecoder, PagesAreSplitByResetsAndCombinedCommandsWork) {
  const std::string page1 = RasterHeader(16, 1) + Row(Bytes({0x01, 0xAA})) + Esc("*rC") + Esc("E");
  // The second page uses PCL's combined form of the same commands.
  const std::string page2 = Esc("*t300R") + Esc("*r16s1t1A") + Esc("*b0m2W") + Bytes({0x00, 0x01}) + Esc("*rC") + Esc("E");
  // In page2 a lower-case letter ends one command and keeps the prefix for the next: ESC*r16s1t1A
  // sets width 16 and height 1 and then starts the raster, and ESC*b0m2W picks method 0 before two
  // uncompressed bytes.
  const DecodeResult result = DecodePcl(Esc("*") + page1 + Esc("*") + page2 + Esc("*"));
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 2u);
  EXPECT_TRUE(result.pages[0].Dot(0, 0));
  EXPECT_FALSE(result.pages[0].Dot(1, 0));
  // AA blackens the even dots, so 14 is the last black one in a row of two bytes.
  EXPECT_TRUE(result.pages[0].Dot(14, 0));
  EXPECT_EQ(result.pages[1].InkedRows(), 1);
  EXPECT_TRUE(result.pages[1].Dot(15, 0));
  EXPECT_FALSE(result.pages[1].Dot(0, 0));
  // A reset without raster graphics makes no page.
  EXPECT_EQ(DecodePcl(Esc("E") + Esc("E")).pages.size(), 0u);
}

TEST(PclDecoder, MalformedStreamsAreErrors) {
  // Sixteen dots need two bytes a row, the size by which the short and long rows are judged: 00 FF
  // unpacks to one byte and 02 FF to three.
  const std::string head = RasterHeader(16, 2);
  struct Case {
    const char* name;
    std::string stream;
    const char* message;
  };
  // The huge raster is refused for its declared size, as no row is sent: 65535 dots are 8192 bytes
  // a row, and 65535 such rows are about 537 million bytes.
  const Case cases[] = {
      {"row data cut off", head + Esc("*b4W") + Bytes({0x00, 0xFF}), "ends inside the row data"},
      {"row too short", head + Row(Bytes({0x00, 0xFF})) , "instead of 2"},
      {"row too long", head + Row(Bytes({0x02, 0xFF})), "more than 2 bytes"},
      {"odd run-length row", head + Row(Bytes({0x01, 0xFF, 0x00})), "odd length"},
      {"more rows than declared", head + Repeat(Row(Bytes({0x01, 0x00})), 3), "more rows than the declared height"},
      {"no width", Esc("*r2T") + Esc("*r1A"), "without a width"},
      {"no height", Esc("*r16S") + Esc("*r1A"), "without a height"},
      {"raster never ended", head + Row(Bytes({0x01, 0x00})), "ESC*rC missing"},
      {"page never ejected", head + Esc("*rC"), "ESC E missing"},
      {"reset inside raster", head + Esc("E"), "reset inside raster"},
      {"started twice", head + Esc("*r1A"), "started again"},
      {"two graphics on a page", head + Esc("*rC") + Esc("*r1A"), "second raster graphic"},
      {"text outside commands", std::string("Hello"), "outside a command"},
      {"unknown command", Esc("&l1O"), "unknown command"},
      {"unknown two-byte command", Esc("Z"), "unknown command"},
      {"command cut off", Esc("*r24"), "cut off"},
      {"lone ESC", Esc(""), "ends after ESC"},
      {"huge number", Esc("*r99999999999S"), "too large"},
      {"huge raster", Esc("*r65535S") + Esc("*r65535T") + Esc("*r1A"), "too large"},
      {"unsupported compression", Esc("*b3M"), "not supported"},
      {"row outside raster", Row(Bytes({0x01, 0x00})), "outside raster"},
      {"PackBits literal cut off", RasterHeader(16, 1, 2) + Row(Bytes({0x03, 0x00})), "cut off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = DecodePcl(c.stream);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
  }
}

TEST(PclDecoder, DamagedStreamsNeverCrashAndCutsInsideTheRasterAreErrors) {
  std::string job = Esc("*") + RasterHeader(64, 4);
  // Measured after the whole header, so from here on the raster is open, and rasterEnd lies just
  // past ESC*rC. A cut between the two loses at least part of the closing command and must be an
  // error. For cuts elsewhere just the bitmap sizes are checked.
  const std::size_t rasterStart = job.size();
  for (int y = 0; y < 4; ++y) job += Row(Bytes({0x03, 0x0F, 0x03, 0xF0}));
  job += Esc("*rC");
  const std::size_t rasterEnd = job.size();
  job += Esc("E") + Esc("*");
  // The loops below would prove little if the untouched job did not decode.
  ASSERT_TRUE(DecodePcl(job).ok());

  for (std::size_t cut = 0; cut < job.size(); ++cut) {
    const DecodeResult result = DecodePcl(std::string_view(job).substr(0, cut));
    if (cut >= rasterStart && cut < rasterEnd) {
      EXPECT_FALSE(result.ok()) << "cut at " << cut;
    }
    for (const PageImage& page : result.pages)
      EXPECT_EQ(page.bits.size(), static_cast<std::size_t>(page.rowBytes) * page.height);
  }
  // A fixed seed gives the same damage on each run, so a failing round can be repeated. A change
  // may put back the old value or hit the same byte twice, which is why the loop does not ask for
  // an error.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string damaged = job;
    for (int k = 0; k < 3; ++k) damaged[random() % damaged.size()] = static_cast<char>(random());
    const DecodeResult result = DecodePcl(damaged);
    for (const PageImage& page : result.pages)
      EXPECT_EQ(page.bits.size(), static_cast<std::size_t>(page.rowBytes) * page.height);
  }
}

}  // namespace
}  // namespace quillory::decode
