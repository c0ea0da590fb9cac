// A printer that stops taking packets in the middle of a page: the page
// ends with the link's result and the message box, the rest of the page is
// not sent, and the canvas and barcodes are gone, so the next page starts
// clean.
#include "tests/drivers/drv-panasonic-raster/panasonic_raster_fixture.h"

#include "drivers/common/panasonic_link.h"

namespace quillory::test {
namespace {

using sim::PacketReply;

// Ink on lines 0 and 45 and a barcode at line 100: the second packet (lines
// 40-59) is the one the printer misbehaves on.
void DrawPage(PrnJob job) {
  PrnDrawLine(job, 0, 0, 384, 0);
  PrnDrawLine(job, 0, 45, 384, 45);
  const int type = 0;
  PrnDrawBarCode(job, 0, 100, &type, u"42", 50, 1, 2, 0);
}

std::map<int, PacketReply> Repeat(PacketReply reply, int from, int count) {
  std::map<int, PacketReply> script;
  for (int n = from; n < from + count; ++n) script[n] = reply;
  return script;
}

TEST_F(PanasonicRasterTest, PrinterMisbehavingDuringAPage) {
  const struct {
    const char* name;
    std::map<int, PacketReply> script;
    int result;
    size_t arrivals;    // packets the printer received for the page
    size_t resendWaits; // 500 ms waits counted
  } table[] = {
      {"asks for the packet again until ten sends failed", Repeat(PacketReply::ResendFrame, 2, 10),
       PRN_ERR_NO_REPLY, 11, 10},
      {"stops the packet with a frame", {{2, PacketReply::StopFrame}}, PRN_ERR_NO_REPLY, 2, 1},
      {"announces a frame too long to be one", {{2, PacketReply::OversizeFrame}}, PRN_ERR_NO_REPLY, 2, 0},
      {"falls silent", Repeat(PacketReply::Silent, 2, 10), PRN_ERR_NO_REPLY, 11, 10},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    sim::SimulatorOptions options;
    options.script = row.script;
    auto& printer = StartPrinter(options);
    boxes_.clear();
    PrnJob job = Open();
    ASSERT_NE(job, nullptr);
    // From the handshake on, the reply time-outs and the resend waits pass
    // at a fifth of their length.
    DeviceClock clock(5);
    const size_t waitsBefore = clock.pausesOf(kResendWaitMs);
    DrawPage(job);

    EXPECT_EQ(PrnNewPage(job), row.result);
    const auto packets = printer.packets();
    ASSERT_EQ(packets.size(), row.arrivals);
    for (size_t i = 1; i < packets.size(); ++i) EXPECT_EQ(packets[i].sequence, 2); // the same packet again
    EXPECT_EQ(clock.pausesOf(kResendWaitMs) - waitsBefore, row.resendWaits);
    const auto boxes = boxes_.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quillory Error");
    EXPECT_EQ(boxes[0].text, "Error writing to printer.\n\nPlease Retry your Print Job.");

    // The next page is blank and without the barcode: one packet, which
    // carries the number of the packet that never got through.
    EXPECT_EQ(PrnNewPage(job), PRN_OK);
    const auto next = PacketsFrom(row.arrivals);
    ASSERT_EQ(next.size(), 1u);
    ExpectPacket(next[0], "PD", 2, LinePayload(0x8000));
    EXPECT_EQ(Close(), PRN_OK);
  }
}

TEST_F(PanasonicRasterTest, ABarcodePacketThePrinterRefusesFailsThePage) {
  // Packets 1-3 are the lines up to the barcode's line; 4 and 5 the barcode's
  // parameters and data; 6 would be the page end.
  for (int refused : {4, 5}) {
    SCOPED_TRACE(refused == 4 ? "parameters" : "data");
    sim::SimulatorOptions options;
    options.script = {{refused, PacketReply::StopFrame}};
    auto& printer = StartPrinter(options);
    boxes_.clear();
    PrnJob job = Open();
    ASSERT_NE(job, nullptr);
    DrawPage(job);
    EXPECT_EQ(PrnNewPage(job), PRN_ERR_NO_REPLY);
    const auto packets = printer.packets();
    ASSERT_EQ(packets.size(), static_cast<size_t>(refused)); // nothing after the refused packet
    EXPECT_EQ(packets.back().command, refused == 4 ? "PB" : "PT");
    const auto boxes = boxes_.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error writing to printer.\n\nPlease Retry your Print Job.");
    EXPECT_EQ(Close(), PRN_OK);
  }
}

TEST_F(PanasonicRasterTest, GarbageForAnAnswerIsDrainedAndThePacketSentAgain) {
  sim::SimulatorOptions options;
  options.script = {{2, PacketReply::Garbage}};
  auto& printer = StartPrinter(options);
  PrnJob job = Open();
  DrawPage(job);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  // Lines 0-19, lines 40-59 (answered with garbage), the same packet again,
  // the block end at line 100, the barcode's two packets and the page end.
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 7u);
  EXPECT_EQ(packets[1].reply, PacketReply::Garbage);
  EXPECT_EQ(packets[2].sequence, packets[1].sequence);
  EXPECT_EQ(packets[2].payload, packets[1].payload);
  EXPECT_EQ(packets[2].reply, PacketReply::Acknowledge);
  ExpectPacket(packets[3], "PD", 3, LinePayload(40 | 0x8000));
  EXPECT_EQ(packets[4].command, "PB");
  EXPECT_EQ(packets[5].command, "PT");
  ExpectPacket(packets[6], "PD", 6, LinePayload(0x8000));
  for (const auto& packet : packets) EXPECT_TRUE(packet.sequenceOk) << packet.number;
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(WaitsOf(kResendWaitMs), 0u);
}

TEST_F(PanasonicRasterTest, PrinterGoneAfterTheOpen) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  DrawPage(job);
  printer.Stop(); // the connection drops
  const int result = PrnNewPage(job);
  EXPECT_NE(result, PRN_OK);
  const auto boxes = boxes_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Quillory Error");
  // Closing a job whose printer went away still frees everything.
  Close();
}

} // namespace
} // namespace quillory::test
