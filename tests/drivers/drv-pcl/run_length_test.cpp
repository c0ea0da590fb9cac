// The method-1 encoder: exact bytes for known lines, and every line expanded
// again by the independent PCL decoder.
#include "drivers/drv-pcl/pcl_run_length.h"
#include "tools/decoders/pcl_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using quillory::pcl::EncodeRunLength;

namespace {

std::vector<uint8_t> Encode(const std::vector<uint8_t>& line) {
  std::vector<uint8_t> out(2 * line.size() + 16, 0xEE); // room to spot an overrun
  size_t n = EncodeRunLength(line, out.data());
  EXPECT_LE(n, 2 * line.size());
  for (size_t i = 2 * line.size(); i < out.size(); ++i)
    if (out[i] != 0xEE) {
      ADD_FAILURE() << "wrote past the room of twice the line, at " << i;
      break;
    }
  out.resize(n);
  return out;
}

std::vector<uint8_t> Line(std::initializer_list<uint8_t> head, size_t zeros) {
  std::vector<uint8_t> line(head);
  line.resize(line.size() + zeros, 0);
  return line;
}

// One raster row sent with method 1, read back by the decoder.
std::vector<uint8_t> DecodeRow(const std::vector<uint8_t>& encoded, size_t rowBytes) {
  std::string stream = "\x1B*r" + std::to_string(rowBytes * 8) + "S\x1B*r1T\x1B*r1A\x1B*b1M\x1B*b" +
                       std::to_string(encoded.size()) + "W";
  stream.append(encoded.begin(), encoded.end());
  stream += "\x1B*rC\x1B" "E";
  auto result = quillory::decode::DecodePcl(stream);
  EXPECT_TRUE(result.ok()) << result.error;
  if (result.pages.size() != 1) return {};
  const auto& page = result.pages[0];
  return std::vector<uint8_t>(page.Row(0), page.Row(0) + rowBytes);
}

TEST(PclRunLength, KnownLinesEncodeToTheirExactBytes) {
  std::vector<uint8_t> alternating(300);
  for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = static_cast<uint8_t>(i % 2 ? 0x55 : 0xAA);
  std::vector<uint8_t> alternatingEncoded;
  for (uint8_t b : alternating) alternatingEncoded.insert(alternatingEncoded.end(), {0, b});
  // A row through a line of text: blank, 37 bytes each unlike the next,
  // blank again; the runs of one byte fall both inside and across blocks
  // of sixteen.
  std::vector<uint8_t> textRow(20, 0), textRowEncoded{0x13, 0x00};
  for (int i = 0; i < 37; ++i) {
    textRow.push_back(static_cast<uint8_t>(i * 7 + 1));
    textRowEncoded.insert(textRowEncoded.end(), {0, static_cast<uint8_t>(i * 7 + 1)});
  }
  textRow.resize(textRow.size() + 30, 0);
  textRowEncoded.insert(textRowEncoded.end(), {0x1D, 0x00});

  struct Case {
    const char* name;
    std::vector<uint8_t> line;
    std::vector<uint8_t> encoded;
  } cases[] = {
      {"blank Letter row: runs of 256 and 44", Line({}, 300), {0xFF, 0x00, 0x2B, 0x00}},
      {"short runs then zeros", Line({0xFF, 0xFF, 0xFF, 0x00, 0x0F}, 295),
       {0x02, 0xFF, 0x00, 0x00, 0x00, 0x0F, 0xFF, 0x00, 0x26, 0x00}},
      {"all neighbours differ: 2 x L", alternating, alternatingEncoded},
      {"text row: blank, distinct bytes, blank", textRow, textRowEncoded},
      {"exactly 256", std::vector<uint8_t>(256, 0x81), {0xFF, 0x81}},
      {"257 splits after 256", std::vector<uint8_t>(257, 0x81), {0xFF, 0x81, 0x00, 0x81}},
      {"512 is two full runs", std::vector<uint8_t>(512, 0x07), {0xFF, 0x07, 0xFF, 0x07}},
      {"single byte", {0x3C}, {0x00, 0x3C}},
      {"empty line", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.line), c.encoded) << c.name;
    if (!c.line.empty()) {
      EXPECT_EQ(DecodeRow(c.encoded, c.line.size()), c.line) << c.name;
    }
  }
}

TEST(PclRunLength, RandomLinesSurviveTheDecoderAndStayWithinTwiceTheirLength) {
  std::mt19937 random(20240607);
  for (int round = 0; round < 200; ++round) {
    const size_t length = 1 + random() % 700;
    std::vector<uint8_t> line(length);
    // Mostly long runs of a few values, so run splitting at 256 is exercised.
    size_t i = 0;
    while (i < length) {
      size_t run = 1 + random() % (round % 2 ? 600 : 4);
      uint8_t value = static_cast<uint8_t>(random() % 3 == 0 ? random() : 0);
      for (size_t k = 0; k < run && i < length; ++k) line[i++] = value;
    }
    std::vector<uint8_t> encoded = Encode(line);
    ASSERT_EQ(encoded.size() % 2, 0u);
    // Two neighbouring runs of one value only where the first was full.
    for (size_t k = 2; k < encoded.size(); k += 2)
      if (encoded[k + 1] == encoded[k - 1]) {
        EXPECT_EQ(encoded[k - 2], 0xFF) << "run split early, round " << round;
      }
    ASSERT_EQ(DecodeRow(encoded, length), line) << "round " << round;
  }
}

} // namespace
