/*
 * Checks how raster page streams are decoded, from packet framing up to finished pages and
 * barcodes. A stream is an optional handshake and then packets with consecutive sequence numbers
 * and a CRC; PD packets carry 20 raster lines each, and a PB packet with the PT packet after it
 * carries a barcode. Line indexes count from the start of the current block, a barcode separates
 * two blocks, and the high bit of an index closes a block. Since the stream does not say how tall
 * a block really is, callers may pass page shapes, and the tests decode with and without them.
 */
#include "tools/decoders/panasonic_decoder.h"

#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace quillory::decode {
namespace {

using test::Bytes;

using test::LinePacket;
using test::Packet;
using test::Parameters;
using test::TestCrc;
using test::Le16;
using Slots = std::array<std::string, 20>;

// The identifier the packets carry; it must stay the same throughout a stream.
constexpr uint16_t kId = test::kPanasonicId;
const std::string kHandshake = test::kPanasonicHandshake;

// Both implementations are held to the same known value. TestCrc frames the hand-built text packet
// further down, so an error in it would look like a decoder fault.
TEST(PanasonicDecoder, CrcMatchesTheStandardCheckValue) {
  EXPECT_EQ(PanasonicCrc("123456789"), 0xCBF43926u);
  EXPECT_EQ(TestCrc("123456789"), 0xCBF43926u);
}

TEST(PanasonicDecoder, BlankPageAndInkOnLine45) {
  // A shape gives the page height in lines and then the lines its barcodes stand on, here none.
  const PanasonicPageShape portrait{1624, {}};
  {
    // 0x8000 is line index 0 with the end-of-block bit set, so this single packet is a complete
    // page.
    const auto result = DecodePanasonic(kHandshake + LinePacket(1, 0x8000), std::span(&portrait, 1));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.packets.handshakes, 1);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].width, 384);
    EXPECT_EQ(result.pages[0].height, 1624);
    EXPECT_TRUE(result.pages[0].IsBlank());
    // Without a shape the page is as tall as the one packet reaches.
    EXPECT_EQ(DecodePanasonic(kHandshake + LinePacket(1, 0x8000)).pages.at(0).height, 20);
  }
  {
    // The final blank packet repeats index 40: OR-combined, it erases nothing.
    const std::string job = kHandshake + LinePacket(1, 40, {{5, 0x81}}) + LinePacket(2, 40 | 0x8000);
    const auto result = DecodePanasonic(job, std::span(&portrait, 1));
    ASSERT_TRUE(result.ok()) << result.error;
    const PageImage& page = result.pages.at(0);
    EXPECT_EQ(page.InkedRows(), 1);
    EXPECT_TRUE(page.Dot(0, 45));
    EXPECT_TRUE(page.Dot(7, 45));
    EXPECT_FALSE(page.Dot(1, 45));
  }
}

TEST(PanasonicDecoder, BarcodeSplitsThePageIntoBlocksAtItsLine) {
  // Ink on line 0; barcode at y = 30 sent after the blank packet of lines
  // 20-30 (index 0, end of block); then a block from line 31 with ink on
  // line 36 (slot 5) and the page's last packet.
  const std::string job = kHandshake + LinePacket(1, 0, {{0, 0xFF}}) + LinePacket(2, 0x8000) +
                          Packet(3, "PB", Parameters(2, 1, 2, 6, 254, 1, 5)) + Packet(4, "PT", "*123*") +
                          LinePacket(5, 0, {{5, 0x0F}}) + LinePacket(6, 0x8000);
  const PanasonicPageShape shape{1624, {30}};
  const auto result = DecodePanasonic(job, std::span(&shape, 1));
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const PageImage& page = result.pages[0];
  EXPECT_EQ(page.height, 1624);
  EXPECT_EQ(page.InkedRows(), 2);
  EXPECT_EQ(page.Row(0)[0], 0xFF);
  EXPECT_EQ(page.Row(36)[0], 0x0F);
  ASSERT_EQ(result.barcodes.size(), 1u);
  const PanasonicBarcode& barcode = result.barcodes[0];
  EXPECT_EQ(barcode.page, 0);
  EXPECT_EQ(barcode.line, 30);
  EXPECT_EQ(barcode.type, 0);
  // The asterisks frame the data and are not part of the text.
  EXPECT_EQ(barcode.text, "123");
  // The parameter values 2, 6, 254 and 1 come back as the narrow code, the wide code, the height
  // and the visible text flag.
  EXPECT_EQ(barcode.height, 254);
  EXPECT_EQ(barcode.narrowCode, 2);
  EXPECT_EQ(barcode.wideCode, 6);
  EXPECT_TRUE(barcode.textVisible);

  // Without the shape a block is as tall as its packets reach (20 lines).
  const auto unshaped = DecodePanasonic(job);
  ASSERT_TRUE(unshaped.ok()) << unshaped.error;
  EXPECT_EQ(unshaped.barcodes.at(0).line, 19);
  EXPECT_EQ(unshaped.pages.at(0).Row(25)[0], 0x0F);

  // A shape that disagrees with the stream is reported.
  const PanasonicPageShape noBarcode{1624, {}};
  // The stream has one barcode and this shape has none. Decoding must report that instead of
  // placing the blocks by a shape that does not fit.
  EXPECT_NE(DecodePanasonic(job, std::span(&noBarcode, 1)).error.find("barcodes where its shape gives"),
            std::string::npos);
  const std::string late = kHandshake + LinePacket(1, 0, {{15, 0xFF}}) + LinePacket(2, 0x8000) +
                           Packet(3, "PB", Parameters(2, 1, 2, 6, 254, 1, 5)) + Packet(4, "PT", "*123*") +
                           LinePacket(5, 0x8000);
  const PanasonicPageShape early{1624, {10}};
  EXPECT_NE(DecodePanasonic(late, std::span(&early, 1)).error.find("lines below its end"), std::string::npos);
}

// The printer is sent a symbology number and encoded data; the decoder has to work back to the
// type and the text. Start bytes, frames and the closing NUL must disappear from the text.
TEST(PanasonicDecoder, BarcodePayloadsDecodeBackToTypeAndText) {
  struct Case {
    const char* name;
    std::string parameters;
    std::string data;
    int type;
    std::string text;
  };
  // The last parameter is the data length, start byte and closing NUL included: "g", three indexes
  // and a NUL make 5. Types 14 and 18 leave it at 0 and put the length in front of the data, in
  // two bytes and one byte. Character indexes go through a table that is not plain index + 32: in
  // set B 66 gives b, but 62 gives x.
  const Case cases[] = {
      {"type 0", Parameters(2, 1, 3, 9, 50, 0, 5), "*123*", 0, "123"},
      {"type 1, set A", Parameters(6, 1, 1, 9, 50, 0, 5), "g" + Bytes({33, 9, 8}) + Bytes({0}), 1, "A()"},
      {"type 4, set A", Parameters(6, 1, 2, 9, 50, 0, 4), "g" + Bytes({65, 0}) + Bytes({0}), 4, std::string("\x01 ", 2)},
      {"type 2, set B", Parameters(6, 1, 1, 9, 50, 0, 3), Bytes({0x68, 62, 0}), 2, "x"},
      {"type 2, apostrophe", Parameters(6, 1, 1, 9, 50, 0, 4), Bytes({0x68, 7, 66, 0}), 2, "'b"},
      {"type 3", Parameters(6, 1, 1, 9, 50, 0, 5), std::string("iAB1") + Bytes({0}), 3, "AB1"},
      {"type 5", Parameters(1, 1, 2, 6, 50, 0, 4), "4711", 5, "4711"},
      {"type 9", Parameters(4, 1, 2, 6, 50, 0, 3), "123", 9, "123"},
      {"type 10", Parameters(5, 1, 2, 6, 50, 0, 3), "123", 10, "123"},
      {"type 11", Parameters(3, 1, 2, 6, 50, 0, 6), "A123" + Bytes({0}) + "A", 11, "123"},
      {"type 14", Parameters(11, 4, 4, 5, 50, 0, 0), Le16(5) + "HELLO", 14, "HELLO"},
      {"type 18", Parameters(10, 1, 0, 6, 50, 1, 0), Bytes({3}) + "QR!", 18, "QR!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so nothing left by an earlier case can make a later one pass.
    PanasonicBarcode barcode;
    std::string problem;
    ASSERT_TRUE(DecodePanasonicBarcode(c.parameters, c.data, &barcode, &problem)) << problem;
    EXPECT_EQ(barcode.type, c.type);
    EXPECT_EQ(barcode.text, c.text);
  }
  // The type and text fields are not read for these cases. Where a frame or an index is wrong the
  // length byte still fits the data, so the length check cannot hide the rule under test.
  const Case bad[] = {
      {"length byte wrong", Parameters(2, 1, 3, 9, 50, 0, 6), "*123*", 0, ""},
      {"frame missing", Parameters(2, 1, 3, 9, 50, 0, 3), "123", 0, ""},
      {"fixed byte wrong", Parameters(2, 1, 3, 9, 50, 0, 5).replace(10, 1, "\x07"), "*123*", 0, ""},
      {"index outside the table", Parameters(6, 1, 1, 9, 50, 0, 3), Bytes({0x67, 104, 0}), 0, ""},
      {"type 14 length wrong", Parameters(11, 4, 4, 5, 50, 0, 0), Le16(9) + "HELLO", 0, ""},
      {"unknown symbology", Parameters(7, 1, 1, 9, 50, 0, 3), "123", 0, ""},
      {"short parameters", "\x00\x01", "123", 0, ""},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    PanasonicBarcode barcode;
    std::string problem;
    EXPECT_FALSE(DecodePanasonicBarcode(c.parameters, c.data, &barcode, &problem));
    // A refusal must also give its reason.
    EXPECT_FALSE(problem.empty());
  }
}

TEST(PanasonicDecoder, SequenceNumbersWrapAndResendsAreAccepted) {
  // 300 acknowledged packets: 1..255, then 1..45; packet 7 sent twice.
  std::string job = kHandshake;
  for (int i = 0; i < 300; ++i) {
    // The number 0 is never used: i = 254 gives 255 and i = 255 gives 1 again.
    const int sequence = i % 255 + 1;
    // The last index is 299 * 20 = 5980, well below the end-of-block bit, so the two can be
    // combined with OR.
    const std::string packet = LinePacket(sequence, static_cast<unsigned>(i * 20) | (i == 299 ? 0x8000 : 0),
                                          {{0, i == 6 ? 0xFF : 0}});
    job += packet;
    // An exact copy counts as a resend and does not advance the expected number.
    if (i == 6) job += packet;
  }
  const auto result = DecodePanasonic(job);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.packets.packets.size(), 301u);
  EXPECT_TRUE(result.packets.packets[7].resend);
  // The resend shifts later packets by one place, so entry 256 is the packet with i = 255, the
  // first after the wrap.
  EXPECT_EQ(result.packets.packets[256].sequence, 1);
  EXPECT_EQ(result.pages.at(0).height, 6000);
  EXPECT_EQ(result.pages[0].InkedRows(), 1);
  // The marked packet has i = 6, so its first line is 6 * 20 = 120.
  EXPECT_EQ(result.pages[0].Row(120)[0], 0xFF);
}

// Every case but the damaged handshake begins with a valid one, and the message must name the rule
// that was broken. Reusing a number is accepted for an identical packet only, which the third case
// checks with different content.
TEST(PanasonicDecoder, BrokenLinksAreErrors) {
  const std::string good1 = LinePacket(1, 0, {{0, 0x80}});
  const std::string end2 = LinePacket(2, 0x8000);
  std::string badCrc = LinePacket(2, 0x8000, {{3, 0xFF}});
  // The header takes 8 bytes and the line index 2, so byte 20 lies in the first of the 20 lines.
  badCrc[20] = 0x55;  // damage a line byte after the CRC was taken
  struct Case {
    const char* name;
    std::string stream;
    const char* message;
  };
  const Case cases[] = {
      {"sequence gap", kHandshake + good1 + LinePacket(3, 0x8000), "sequence number 3 where 2"},
      {"first packet not 1", kHandshake + LinePacket(2, 0x8000), "sequence number 2 where 1"},
      {"number reused for other content", kHandshake + good1 + LinePacket(1, 0x8000), "sequence number 1 where 2"},
      {"bad CRC", kHandshake + good1 + badCrc, "bad CRC"},
      {"identifier changed", kHandshake + good1 + Packet(2, "PD", end2.substr(8, 962), 0x9999), "identifier changed"},
      {"packet cut off", kHandshake + good1.substr(0, 500), "cut off"},
      {"garbage between packets", kHandshake + good1 + "xyz", "where a packet should start"},
      {"damaged handshake", Bytes({0x05, 0x01}), "handshake"},
      {"block never closed", kHandshake + good1, "inside a block"},
      {"data without parameters", kHandshake + end2.substr(0, 0) + LinePacket(1, 0x8000) + Packet(2, "PT", "*1*"),
       "without its parameters"},
      {"parameters inside a block", kHandshake + good1 + Packet(2, "PB", Parameters(2, 1, 3, 9, 50, 0, 3)),
       "do not follow a closed block"},
      {"short line packet", kHandshake + Packet(1, "PD", Le16(0x8000) + std::string(48, '\0')), "payload bytes"},
      {"text packet in a raster page", kHandshake + Packet(1, "PG", std::string(6, '\0')), "does not belong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No shape is passed, so a shape error cannot stand in for the expected one.
    const auto result = DecodePanasonic(c.stream);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
  }
  // A packet with a bad CRC is not printed.
  const auto damaged = DecodePanasonic(kHandshake + good1 + badCrc);
  // The one inked row comes from the first packet; the ink in slot 3 of the damaged one must not
  // show, although the pages are still returned.
  EXPECT_EQ(damaged.pages.at(0).InkedRows(), 1);
  // Without a handshake (printers that do not answer one) packets start at 1.
  EXPECT_TRUE(DecodePanasonic(good1 + end2).ok());
}

TEST(PanasonicDecoder, TextPacketsAreListed) {
  // "PU": "A", 16 attribute bytes, "B", L, text; CRC over bytes 1..25+L.
  const std::string text = "Hi\x0c";
  std::string body = Bytes({1}) + Le16(kId) + "PU" + "A" + std::string(16, '\x01') + "B" + Le16(3) + text;
  const uint32_t crc = TestCrc(body);
  const std::string packet = "\x02" + body + Le16(crc & 0xFFFF) + Le16(crc >> 16);
  const auto list = ParsePanasonicPackets(kHandshake + packet + LinePacket(2, 0x8000));
  ASSERT_TRUE(list.ok()) << list.error;
  ASSERT_EQ(list.packets.size(), 2u);
  EXPECT_EQ(list.packets[0].command, "PU");
  // The payload starts at the "A": 1 + 16 + 1 + 2 bytes come before the text, so it begins at 20
  // and its 3 bytes make 23.
  EXPECT_EQ(list.packets[0].payload.size(), 23u);
  EXPECT_EQ(list.packets[0].payload.substr(20), text);
  // Offsets count from the start of the stream, so the 3 handshake bytes are included.
  EXPECT_EQ(list.packets[1].offset, 3 + packet.size());
}

TEST(PanasonicDecoder, DamagedStreamsNeverCrash) {
  const std::string job = kHandshake + LinePacket(1, 0, {{0, 0xFF}}) + LinePacket(2, 0x8000) +
                          Packet(3, "PB", Parameters(2, 1, 2, 6, 254, 1, 5)) + Packet(4, "PT", "*123*") +
                          LinePacket(5, 0x8000);
  ASSERT_TRUE(DecodePanasonic(job).ok());
  // A cut right after the second packet would leave a complete page: 3 + 2 * 974 = 1951 bytes. The
  // cuts fall on 1, 8, 15 and so on, passing from 1947 to 1954, so check the packet ends before
  // changing the start, the step or the job.
  for (std::size_t cut = 1; cut < job.size(); cut += 7) {
    const auto result = DecodePanasonic(std::string_view(job).substr(0, cut));
    EXPECT_FALSE(result.ok()) << "cut at " << cut;
  }
  // The fixed seed gives the same damage in each run, so a failing round can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 1000; ++round) {
    std::string damaged = job;
    for (int k = 0; k < 3; ++k) damaged[random() % damaged.size()] = static_cast<char>(random());
    // Damage may or may not lead to an error, so only the size of each page's bit buffer is
    // checked.
    const auto result = DecodePanasonic(damaged);
    for (const PageImage& page : result.pages)
      EXPECT_EQ(page.bits.size(), static_cast<std::size_t>(page.rowBytes) * page.height);
  }
}

}  // namespace
}  // namespace quillory::decode
