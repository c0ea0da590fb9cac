// Pages as the simulated printer receives them, packet by packet and byte
// for byte: skipped blank packets, line indexes within a block, the end of
// a block at the page end and before every barcode, and the barcode packets.
#include "tests/drivers/drv-panasonic-raster/panasonic_raster_fixture.h"

#include "drivers/common/panasonic_link.h"
#include "platform/settings.h"

namespace quillory::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A line with a single black dot.
Line DotAt(int x) {
  Line line(kLineBytes, 0);
  line[static_cast<size_t>(x / 8)] = static_cast<uint8_t>(0x80 >> (x % 8));
  return line;
}

TEST_F(PanasonicRasterTest, BlankPageSendsOnlyTheEndOfBlockPacket) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 1u);
  ExpectPacket(packets[0], "PD", 1, LinePayload(0x8000));
  EXPECT_EQ(printer.handshakes(), 1);
  EXPECT_EQ(Close(), PRN_OK);
  EXPECT_EQ(sleeps_.sleeps(), std::vector<uint32_t>{kHandshakeWaitMs}); // nothing was resent
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PanasonicRasterTest, InkOnLine45GoesOutAtIndex40AndTheLastPacketRepeatsIt) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  ASSERT_EQ(PrnDrawLine(job, 0, 45, 384, 45), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 2u);
  ExpectPacket(packets[0], "PD", 1, LinePayload(40, {{5, FullLine()}}));
  ExpectPacket(packets[1], "PD", 2, LinePayload(40 | 0x8000));
}

TEST_F(PanasonicRasterTest, LastPacketHoldsLines1620To1623InItsFirstFourSlots) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  PrnDrawLine(job, 0, 1605, 384, 1605);
  for (int k = 0; k < 4; ++k) PrnDrawLine(job, 8 * k, 1620 + k, 8 * k + 8, 1620 + k);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 2u);
  ExpectPacket(packets[0], "PD", 1, LinePayload(1600, {{5, FullLine()}}));
  Line lines[4];
  for (int k = 0; k < 4; ++k) {
    lines[k] = Line(kLineBytes, 0);
    lines[k][static_cast<size_t>(k)] = 0xFF;
  }
  // Slots 4-19 are white: nothing of the packet before is left in them.
  ExpectPacket(packets[1], "PD", 2,
               LinePayload(1620 | 0x8000, {{0, lines[0]}, {1, lines[1]}, {2, lines[2]}, {3, lines[3]}}));
}

TEST_F(PanasonicRasterTest, BarcodeEndsTheBlockAtItsLineAndTheNextBlockCountsFromZero) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  PrnDrawLine(job, 0, 0, 384, 0);
  PrnDrawLine(job, 0, 35, 384, 35);
  PrnDrawLine(job, 0, 55, 384, 55);
  const int type = 0;
  // x is not sent: the printer places the barcode at the left edge.
  ASSERT_EQ(PrnDrawBarCode(job, 77, 30, &type, u"123", 100, 1, 3, 1), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);

  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 7u);
  ExpectPacket(packets[0], "PD", 1, LinePayload(0, {{0, FullLine()}}));
  // Lines 20-30 in slots 0-10, no ink: the index of line 0's packet, block end.
  ExpectPacket(packets[1], "PD", 2, LinePayload(0x8000));
  ExpectPacket(packets[2], "PB", 3, {0, 0, 0, 0, 0, 2, 1, 2, 2, 6, 6, 5, 254, 0, 60, 0, 0, 1, 1, 5});
  ExpectPacket(packets[3], "PT", 4, Text("*123*"));
  // From line 31 on: line 35 in slot 4 of the block's first packet (index 0),
  // line 55 in slot 4 of its second (index 20).
  ExpectPacket(packets[4], "PD", 5, LinePayload(0, {{4, FullLine()}}));
  ExpectPacket(packets[5], "PD", 6, LinePayload(20, {{4, FullLine()}}));
  ExpectPacket(packets[6], "PD", 7, LinePayload(20 | 0x8000));
}

TEST_F(PanasonicRasterTest, BarcodeParametersAndPayloads) {
  const struct {
    const char* name;
    int type;
    std::u16string data;
    int height, narrow, wide, textVisible;
    Bytes parameters;
    Bytes payload;
  } table[] = {
      {"type 0 wraps in asterisks; narrow code capped at 3", 0, u"123", 100, 2, 3, 1,
       {0, 0, 0, 0, 0, 2, 1, 3, 2, 6, 6, 5, 254, 0, 60, 0, 0, 1, 1, 5}, Text("*123*")},
      {"type 2 by the second table; zero sizes take their defaults", 2, u"x", 0, 0, 0, 0,
       {0, 0, 0, 0, 0, 6, 1, 1, 2, 3, 6, 5, 50, 0, 60, 0, 0, 0, 1, 3}, {0x68, 62, 0}},
      {"type 1 by the first table, parentheses swapped; wide code capped at 9", 1, u"A(", 10, 5, 5, 1,
       {0, 0, 0, 0, 0, 6, 1, 1, 2, 9, 6, 5, 25, 0, 60, 0, 0, 1, 1, 4}, {'g', 33, 9, 0}},
      {"type 3 unchanged", 3, u"Ab", 40, 1, 2, 0,
       {0, 0, 0, 0, 0, 6, 1, 1, 2, 4, 6, 5, 101, 0, 60, 0, 0, 0, 1, 4}, {'i', 'A', 'b', 0}},
      {"type 11 between A and A", 11, u"12", 200, 1, 1, 0,
       {0, 0, 0, 0, 0, 3, 1, 2, 2, 2, 6, 5, 0xFC, 0x01, 60, 0, 0, 0, 1, 5}, {'A', '1', '2', 0, 'A'}},
      {"type 14 with a 16-bit length", 14, u"AB", 20, 1, 1, 1,
       {0, 0, 0, 0, 0, 11, 4, 4, 2, 5, 6, 5, 50, 0, 60, 0, 0, 1, 1, 0}, {2, 0, 'A', 'B'}},
      {"type 18 with a length byte", 18, u"Q", 20, 1, 4, 0,
       {0, 0, 0, 0, 0, 10, 1, 0, 2, 8, 6, 5, 50, 0, 60, 0, 0, 0, 1, 0}, {1, 'Q'}},
      {"type 9 as it is", 9, u"5", 20, 1, 1, 0,
       {0, 0, 0, 0, 0, 4, 1, 2, 2, 2, 6, 5, 50, 0, 60, 0, 0, 0, 1, 1}, {'5'}},
      {"text in the default code page", 10, u"\u00e9\u00fc", 20, 1, 1, 0,
       {0, 0, 0, 0, 0, 5, 1, 2, 2, 2, 6, 5, 50, 0, 60, 0, 0, 0, 1, 2}, {0xE9, 0xFC}},
  };
  auto& printer = StartPrinter();
  PrnJob job = Open();
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const size_t before = printer.packets().size();
    ASSERT_EQ(PrnDrawBarCode(job, 0, 100, &row.type, row.data.c_str(), row.height, row.narrow, row.wide,
                             row.textVisible),
              PRN_OK);
    EXPECT_EQ(PrnNewPage(job), PRN_OK);
    const auto packets = PacketsFrom(before);
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(packets[0].command, "PD");
    const int first = packets[0].sequence;
    ExpectPacket(packets[1], "PB", (first % 255) + 1, row.parameters);
    ExpectPacket(packets[2], "PT", ((first + 1) % 255) + 1, row.payload);
    EXPECT_EQ(packets[3].command, "PD");
  }
}

TEST_F(PanasonicRasterTest, BarcodesThatCannotBePrintedAreDroppedWithThePage) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  const int unsupported = 7, code39 = 0;
  ASSERT_EQ(PrnDrawBarCode(job, 0, 10, &unsupported, u"123", 50, 1, 2, 0), PRN_OK);
  ASSERT_EQ(PrnDrawBarCode(job, 0, 20, &code39, u"", 50, 1, 2, 0), PRN_OK);
  ASSERT_EQ(PrnDrawBarCode(job, 0, 30, &code39, u"FIRST", 50, 1, 2, 0), PRN_OK);
  ASSERT_EQ(PrnDrawBarCode(job, 0, 30, &code39, u"SECOND", 50, 1, 2, 0), PRN_OK);
  ASSERT_EQ(PrnDrawBarCode(job, 0, 1624, &code39, u"BELOW", 50, 1, 2, 0), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);

  // Every line with a barcode still ends its block; only the one barcode
  // that can be printed is sent.
  auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 6u);
  ExpectPacket(packets[0], "PD", 1, LinePayload(0x8000));
  ExpectPacket(packets[1], "PD", 2, LinePayload(0x8000));
  ExpectPacket(packets[2], "PD", 3, LinePayload(0x8000));
  EXPECT_EQ(packets[3].command, "PB");
  ExpectPacket(packets[4], "PT", 5, Text("*FIRST*"));
  ExpectPacket(packets[5], "PD", 6, LinePayload(0x8000));

  // The next page starts without any of them.
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  packets = PacketsFrom(6);
  ASSERT_EQ(packets.size(), 1u);
  ExpectPacket(packets[0], "PD", 7, LinePayload(0x8000));
}

TEST_F(PanasonicRasterTest, LeftMarginMovesEveryDotAndThePageStays384Wide) {
  const struct {
    std::u16string margin;
    int offset;
  } table[] = {{u"0", 0}, {u"0.25", 50}, {u"0.5", 101}, {u"0.75", 152}, {u"1", 203}, {u"1.5", 0}, {u"", 0}};
  for (const auto& row : table) {
    SCOPED_TRACE("margin \"" + std::string(row.margin.begin(), row.margin.end()) + "\"");
    auto& printer = StartPrinter({}, row.margin);
    PrnJob job = Open();
    int width = 0, height = 0;
    EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
    EXPECT_EQ(width, 384);
    EXPECT_EQ(height, 1624);
    PrnDrawRectangleFrame(job, 0, 45, 1, 46);
    EXPECT_EQ(PrnNewPage(job), PRN_OK);
    const auto packets = printer.packets();
    ASSERT_EQ(packets.size(), 2u);
    ExpectPacket(packets[0], "PD", 1, LinePayload(40, {{5, DotAt(row.offset)}}));
    EXPECT_EQ(Close(), PRN_OK);
  }
}

TEST_F(PanasonicRasterTest, LandscapePageIsTheRollLengthAcross) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  ASSERT_EQ(PrnSetOrientation(job, 1), PRN_OK);
  int width = 0, height = 0;
  EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
  EXPECT_EQ(width, 384);
  EXPECT_EQ(height, 400);
  // Picture column 45, from the bottom row up: output line 45, its first
  // dots. The line's last two bytes (picture rows 0-15) are not sent.
  PrnDrawLine(job, 45, 399, 45, 0);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 2u);
  ExpectPacket(packets[0], "PD", 1, LinePayload(40, {{5, FullLine()}}));
  // 1600 output lines: the last packet is full and ends the block.
  ExpectPacket(packets[1], "PD", 2, LinePayload(40 | 0x8000));
}

TEST_F(PanasonicRasterTest, PrnWriteSendsBytesOutsideAnyPacket) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  const unsigned char raw[] = {0x1B, 0x40, 0x41, 0x42};
  EXPECT_EQ(PrnWrite(job, raw, 4), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK); // acknowledged, so the raw bytes arrived before it
  EXPECT_EQ(printer.strayBytes(), Bytes(raw, raw + 4));
  ASSERT_EQ(printer.packets().size(), 1u);
  EXPECT_EQ(printer.packets()[0].sequence, 1); // the raw bytes took no sequence number
}

TEST_F(PanasonicRasterTest, PrintsOverASerialLine) {
  printer_ = std::make_unique<sim::PanasonicSimulator>();
  ASSERT_TRUE(printer_->StartPseudoTerminal());
  ASSERT_EQ(qySetPlatformSetting("ports", "COM3", printer_->devicePath().c_str()), 0);
  WriteTestConfig({.driver = u"drv-panasonic-raster.dll", .portType = 3, .portName = u"COM3", .baudRate = u"19200"});
  PrnJob job = Open();
  ASSERT_NE(job, nullptr);
  PrnDrawLine(job, 0, 45, 384, 45);
  const int type = 0;
  PrnDrawBarCode(job, 0, 60, &type, u"7", 50, 1, 2, 0);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(Close(), PRN_OK);
  EXPECT_EQ(printer_->handshakes(), 1);
  const auto packets = printer_->packets();
  ASSERT_EQ(packets.size(), 5u);
  ExpectPacket(packets[0], "PD", 1, LinePayload(40, {{5, FullLine()}}));
  ExpectPacket(packets[1], "PD", 2, LinePayload(40 | 0x8000)); // line 60 alone: the block ends at the barcode
  ExpectPacket(packets[3], "PT", 4, Text("*7*"));
  ExpectPacket(packets[4], "PD", 5, LinePayload(0x8000));
}

TEST_F(PanasonicRasterTest, OpenResults) {
  // A variable that already holds a handle: nothing is opened.
  {
    auto& printer = StartPrinter();
    PrnJob existing = reinterpret_cast<PrnJob>(0x1);
    EXPECT_EQ(PrnOpenByConfig(&existing), PRN_ERR_ALREADY_OPEN);
    EXPECT_EQ(existing, reinterpret_cast<PrnJob>(0x1));
    printer.Stop();
    EXPECT_EQ(printer.handshakes(), 0);
  }
  const struct {
    const char* name;
    sim::HandshakeReply reply;
    bool listening;
    int result;
  } table[] = {
      {"handshake answered but never acknowledged", sim::HandshakeReply::Garbage, true, PRN_ERR_DEVICE},
      {"handshake never answered", sim::HandshakeReply::Silent, true, PRN_ERR_NO_REPLY},
      {"nobody listening", sim::HandshakeReply::Acknowledge, false, PRN_ERR_PORT},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    sim::SimulatorOptions options;
    options.handshake = row.reply;
    auto& printer = StartPrinter(options);
    if (!row.listening) printer.Stop();
    PrnJob job = nullptr;
    EXPECT_EQ(PrnOpenByConfig(&job), row.result);
    EXPECT_EQ(job, nullptr); // the job was discarded
    EXPECT_EQ(printer.handshakes(), row.listening ? kHandshakeAttempts : 0);
    EXPECT_TRUE(printer.packets().empty());
  }
  // After all that a good printer opens as usual.
  auto& printer = StartPrinter();
  Open();
  ASSERT_NE(job_, nullptr);
  EXPECT_EQ(PrnNewPage(job_), PRN_OK);
  EXPECT_EQ(printer.packets().size(), 1u);
}

} // namespace
} // namespace quillory::test
