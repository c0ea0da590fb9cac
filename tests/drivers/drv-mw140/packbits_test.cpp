// The MW140 line coding: the PackBits rules on a table of lines, a round
// trip through libtiff's own PackBits decoder, and the mirrored line.
#include "drivers/drv-mw140/mw140_packbits.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

using namespace quillory;
using namespace quillory::mw140;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Bytes& line) {
  Bytes out(PackBitsBound(line.size()));
  out.resize(EncodePackBits(line, out.data()));
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Repeat(size_t count, uint8_t value) { return Bytes(count, value); }

// Decodes one strip of PackBits data with libtiff: the data is stored as a
// one-row, one-bit TIFF image compressed with method 32773, then read back
// through the library's decoder.
Bytes DecodeWithLibtiff(const Bytes& encoded, size_t lineBytes, const std::string& path) {
  TIFFSetWarningHandler(nullptr);
  TIFF* out = TIFFOpen(path.c_str(), "w");
  if (!out) return {};
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(lineBytes * 8));
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1u);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 1u);
  TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  Bytes copy = encoded; // libtiff takes a non-const buffer
  const bool written = TIFFWriteRawStrip(out, 0, copy.data(), static_cast<tmsize_t>(copy.size())) >= 0;
  TIFFClose(out);
  if (!written) return {};
  TIFF* in = TIFFOpen(path.c_str(), "r");
  if (!in) return {};
  Bytes decoded(lineBytes);
  const tmsize_t got = TIFFReadEncodedStrip(in, 0, decoded.data(), static_cast<tmsize_t>(decoded.size()));
  TIFFClose(in);
  if (got != static_cast<tmsize_t>(lineBytes)) return {};
  return decoded;
}

struct LineCase {
  const char* name;
  Bytes line;
  Bytes encoded;
};

// Lines of 102 bytes, as the driver sends them, and a few short ones for the
// rules at the line's end.
const LineCase kLines[] = {
    {"all blank", Repeat(102, 0x00), {0x9B, 0x00}},
    {"all black", Repeat(102, 0xFF), {0x9B, 0xFF}},
    {"one black dot at the right end", Join({Repeat(101, 0x00), {0x01}}), {0x9C, 0x00, 0x00, 0x01}},
    {"a literal group of two and the last byte alone", Join({Repeat(99, 0x00), {0xC0, 0x40, 0x80}}),
     {0x9E, 0x00, 0x01, 0xC0, 0x40, 0x00, 0x80}},
    {"a run of two in the middle", Join({{0x11, 0x22, 0x22, 0x33}, Repeat(98, 0x00)}),
     {0x00, 0x11, 0xFF, 0x22, 0x00, 0x33, 0x9F, 0x00}},
    {"a run of two at the end", Join({Repeat(100, 0x00), {0x55, 0x55}}), {0x9D, 0x00, 0xFF, 0x55}},
    {"a literal group stops before a run", {0x01, 0x02, 0x03, 0x03, 0x04}, {0x01, 0x01, 0x02, 0xFF, 0x03, 0x00, 0x04}},
    {"a line of one byte", {0x7E}, {0x00, 0x7E}},
    {"two different bytes", {0x01, 0x02}, {0x00, 0x01, 0x00, 0x02}},
};

TEST(Mw140PackBits, TheRulesOnATableOfLines) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encode(c.line), c.encoded);
  }
  // Alternating bytes: one literal group of everything but the last byte,
  // then the last byte on its own.
  Bytes alternating;
  for (int i = 0; i < 102; ++i) alternating.push_back(i % 2 ? 0xAA : 0x55);
  const Bytes encoded = Encode(alternating);
  ASSERT_EQ(encoded.size(), 1u + 101u + 2u);
  EXPECT_EQ(encoded[0], 100);
  EXPECT_EQ(Bytes(encoded.begin() + 1, encoded.begin() + 102), Bytes(alternating.begin(), alternating.end() - 1));
  EXPECT_EQ(Bytes(encoded.end() - 2, encoded.end()), (Bytes{0x00, 0xAA}));
}

TEST(Mw140PackBits, RoundTripsThroughLibtiff) {
  test::DeviceRoot root;
  const std::string path = root.File("line.tif").string();
  std::vector<Bytes> lines;
  for (const LineCase& c : kLines) lines.push_back(c.line);
  // Runs longer than a group may hold, and noise with runs of every length.
  lines.push_back(Join({Repeat(200, 0x0F), {0x01, 0x02}, Repeat(130, 0x00)}));
  lines.push_back(Join({{0x01}, Repeat(129, 0x00)}));
  Bytes literal300;
  for (int i = 0; i < 300; ++i) literal300.push_back(static_cast<uint8_t>(i * 7 + 1));
  lines.push_back(literal300);
  uint32_t state = 12345;
  for (int k = 0; k < 200; ++k) {
    Bytes line(102);
    for (size_t i = 0; i < line.size();) {
      state = state * 1103515245u + 12345u;
      const size_t run = 1 + (state >> 16) % 5;
      const uint8_t value = static_cast<uint8_t>(state >> 8);
      for (size_t r = 0; r < run && i < line.size(); ++r) line[i++] = value;
    }
    lines.push_back(line);
  }
  for (const Bytes& line : lines) {
    const Bytes encoded = Encode(line);
    ASSERT_LE(encoded.size(), PackBitsBound(line.size()));
    if (line.size() == 102) {
      EXPECT_LE(encoded.size(), 255u); // the length byte of a "G" line
    }
    EXPECT_EQ(DecodeWithLibtiff(encoded, line.size(), path), line) << "line of " << line.size() << " bytes";
  }
}

TEST(Mw140PackBits, MirroringReversesBytesAndTheirBits) {
  Bytes line(102, 0x00);
  line[0] = 0x80; // the leftmost dot
  line[1] = 0x03;
  line[101] = 0xF0;
  Bytes mirrored(102);
  MirrorLine(line, mirrored.data());
  Bytes expected(102, 0x00);
  expected[101] = 0x01;
  expected[100] = 0xC0;
  expected[0] = 0x0F;
  EXPECT_EQ(mirrored, expected);
  Bytes back(102);
  MirrorLine(mirrored, back.data());
  EXPECT_EQ(back, line);
}

} // namespace
