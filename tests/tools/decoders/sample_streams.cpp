/*
 * Builds print streams for tests. SampleStreams returns short jobs, each with a file name and its
 * language, while the two Repeated functions return streams that ask for huge pages with a few
 * bytes a page. The jobs are joined from the page, line and skip helpers below and the packet
 * helpers declared elsewhere. The constant strings are filled during start-up, so SampleStreams
 * must not be called from another file's static initialiser.
 */
#include "tests/tools/decoders/sample_streams.h"

#include "tests/tools/decoders/stream_bytes.h"

namespace quillory::decode::test {

namespace {

// One PCL page as the driver sends it: set-up commands, two run-length rows,
// end of raster and the reset that ejects the sheet.
std::string PclPage(int firstByte) {
  // The rows are 16 dots wide and firstByte covers dots 0 to 7 of the first; the rest unpacks to
  // zeros. The ESC* before a page is left to the caller.
  return Esc("*r0F") + Esc("*t300R") + Esc("*r16S") + Esc("*r2T") + Esc("*r1A") + Esc("*b1M") + Esc("*b4W") +
         Bytes({0x00, firstByte, 0x00, 0x00}) + Esc("*b2W") + Bytes({0x01, 0x00}) + Esc("*rC") + Esc("E");
}

// The zero bytes come from Bytes because a plain literal made into a string stops at its first
// zero.
const std::string kStarHeader = Bytes({0x1B, 0x1E, 0x6D, 0x30, 0x1B, 0x07, 0x01, 0x01, 0x1B, 0x1E, 0x43, 0x30}) +
                                Esc("*rR") + Esc("*rA") + Esc("*rQ1") + Bytes({0}) + Esc("*rT2") + Bytes({0}) +
                                Esc("*rF1") + Bytes({0}) + Esc("*rE1") + Bytes({0, 0}) + Esc("*rP0") + Bytes({0, 0});
const std::string kStarPageEnd = Bytes({0x1B, 0x0C, 0x04}) + Esc("*rB");

std::string StarSkip(int lines) { return Esc("*rY" + std::to_string(lines)) + Bytes({0, 0}); }

// The count goes low byte first: 8000 is sent as 64 and 31, since 31 * 256 + 64 = 8000. It must
// lie between 1 and 65535, because line[3] has to be a data byte and the count has two bytes.
std::string StarLine(int bytes, int first) {
  std::string line = "b" + Bytes({bytes % 256, bytes / 256}) + std::string(static_cast<std::size_t>(bytes), '\0');
  line[3] = static_cast<char>(first);
  return line;
}

const std::string kOneilWakeUp = std::string(22, '\0') + Esc("EZ{LP}");
const std::string kOneilPrologue4t = Esc("EZ{BACK:10}") + Esc("EZ{AHEAD:9}") + Esc("EZ{LP}");

}  // namespace

std::vector<SampleStream> SampleStreams() {
  // Pairs of value and count that fill the line: 1 + 2 + 44 + 1 = 48 bytes, or 384 dots.
  const std::string oneilLine2t = "G" + Bytes({0x00, 0x01, 0xAA, 0x02, 0x00, 0x2C, 0x0F, 0x01});
  // One FF and 103 zeros make the 104 bytes of the wider line.
  const std::string oneilLine4t = "G" + Bytes({0xFF, 0x01, 0x00, 0x67});
  return {
      {"two-pages.pcl", StreamLanguage::kPcl, Esc("*") + PclPage(0x80) + Esc("*") + PclPage(0x01) + Esc("*")},
      {"compression-2.pcl", StreamLanguage::kPcl,
       Esc("*r16S") + Esc("*r3T") + Esc("*r1A") + Esc("*b2M") + Esc("*b2W") + Bytes({0xFF, 0xAA}) + Esc("*b1Y") +
           Esc("*b3W") + Bytes({0x01, 0xFF, 0x80}) + Esc("*rC") + Esc("E")},
      {"three-pages.star", StreamLanguage::kStar,
       kStarHeader + StarSkip(2) + StarLine(49, 0x01) + kStarPageEnd + kStarHeader + StarSkip(11) +
           StarLine(49, 0xF0) + kStarPageEnd + kStarHeader + kStarPageEnd},
      {"strip.oneil-2t", StreamLanguage::kOneil2t,
       kOneilWakeUp + Esc("B") + oneilLine2t + "A" + Bytes({0x03}) + oneilLine2t + Esc("E") + "A" + Bytes({0x05}) +
           Esc("B") + oneilLine2t + Esc("E")},
      {"two-pages.oneil-4t", StreamLanguage::kOneil4t,
       kOneilWakeUp + kOneilPrologue4t + "A" + Bytes({0x0A}) + Esc("B") + oneilLine4t + oneilLine4t + Esc("E") +
           kOneilPrologue4t + Esc("B") + oneilLine4t + Esc("E")},
      {"barcode.panasonic", StreamLanguage::kPanasonic,
       kPanasonicHandshake + LinePacket(1, 0, {{0, 0xFF}}) + LinePacket(2, 0x8000) +
           Packet(3, "PB", Parameters(2, 1, 2, 6, 254, 1, 5)) + Packet(4, "PT", "*123*") +
           LinePacket(5, 0x8000, {{3, 0x0F}})},
      {"bitmap-and-logo.panasonic-native", StreamLanguage::kPanasonicNative,
       kPanasonicHandshake + Packet(1, "PD", Le16(0) + Bytes({0xF0}) + std::string(47, '\0')) +
           Packet(2, "PD", Le16(0x8001) + std::string(47, '\0') + Bytes({0x0F})) +
           Packet(3, "PG", Bytes({0}) + Le16(0) + Bytes({0, 0, 1}))},
      {"two-pages.oneil-8i", StreamLanguage::kOneil8i,
       Esc("@") + "AB\r\n" + Esc("!") + Bytes({0x08}) + "C\n\x0C" + "D\n\x0C"},
      {"label.paxar", StreamLanguage::kPaxar,
       Bytes({0x18}) + Esc("k3") + "AB\r\n" + Esc("V") + Bytes({0x01, 0x00, 0xFF}) + std::string(71, '\0') + "\x0C"},
  };
}

// A page is 28 bytes of commands without row data, yet declares 8192 bytes by 8191 rows:
// 67,100,672 bytes, just under 64 MB.
std::string RepeatedRasterStarts(int pages) {
  return Repeat(Esc("*r65535S") + Esc("*r8191T") + Esc("*r1A") + Esc("*rC") + Esc("E"), pages);
}

// The one 8000-byte line gives the width; after it, 13 bytes a page ask for 8000 lines, or
// 64,000,000 bytes. StarSkip(8000) is exactly ten bytes long, so substr keeps both closing zeros,
// and a five-digit skip would lose one.
std::string RepeatedStarSkips(int pages) {
  return Esc("*rA") + StarLine(8000, 0x80) + Repeat(StarSkip(8000).substr(0, 10) + Bytes({0x1B, 0x0C, 0x04}), pages);
}

}  // namespace quillory::decode::test
