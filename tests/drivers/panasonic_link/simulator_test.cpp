// The simulated printer's own checks: what it does with damaged packets,
// raw bytes and text packets.
#include "tests/drivers/panasonic_link/link_fixture.h"

#include "drivers/common/driver_contract.h"

namespace quillory::test {
namespace {

TEST_F(LinkTest, PrinterAsksAgainForDamagedPackets) {
  // Each damage function gets a finished, sealed packet and changes it just before it is sent. The
  // three flags are what the printer must find: exactly one is false in each row, so each fault
  // has to be caught by its own check.
  const struct {
    const char* name;
    void (*damage)(std::vector<uint8_t>&, PanasonicLink&);
    bool crcOk, sequenceOk, identifierOk;
  } table[] = {
      {"bad CRC", [](std::vector<uint8_t>& p, PanasonicLink&) { p.back() ^= 0x01; }, false, true, true},
      {"payload changed after sealing", [](std::vector<uint8_t>& p, PanasonicLink&) { p[9] ^= 0x80; }, false, true,
       true},
      {"unexpected sequence number",
       [](std::vector<uint8_t>& p, PanasonicLink& link) {
         // The link and the packet now agree on 9 while the printer still expects 1. Sealing again
         // keeps the checksum right, so only the number is wrong.
         link.sequence = 9;
         WritePacketHeader(link, p);
         SealPacket(p);
       },
       true, false, true},
      {"wrong identifier",
       [](std::vector<uint8_t>& p, PanasonicLink&) {
         // Byte 2 is the first identifier byte; without the new seal the checksum would be wrong
         // as well.
         p[2] ^= 0xFF;
         SealPacket(p);
       },
       true, true, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    auto& printer = StartPrinter();
    link_ = PanasonicLink{};
    ASSERT_EQ(LinkOpen(&link_), PRN_OK);
    // With 8 payload bytes, offsets 8 to 15 are payload, so the row that changes byte 9 damages
    // the payload and not the header.
    auto packet = Packet('D', 8);
    row.damage(packet, link_);
    EXPECT_EQ(LinkSend(&link_, packet), kLinkNotAcknowledged);
    const auto packets = printer.packets();
    // LinkSend repeats the same bytes, so the damage is still there on each attempt and the
    // printer refuses them all.
    ASSERT_EQ(packets.size(), static_cast<size_t>(kSendAttempts));
    EXPECT_EQ(packets[0].crcOk, row.crcOk);
    EXPECT_EQ(packets[0].sequenceOk, row.sequenceOk);
    EXPECT_EQ(packets[0].identifierOk, row.identifierOk);
    EXPECT_EQ(packets[0].reply, sim::PacketReply::ResendFrame);
    EXPECT_EQ(LinkClose(&link_), PRN_OK);
    printer.Stop();
  }
}

TEST_F(LinkTest, PrinterSeparatesRawBytesAndTextPackets) {
  auto& printer = StartPrinter();
  ASSERT_EQ(LinkOpen(&link_), PRN_OK);
  const unsigned char raw[] = {'r', 'a', 'w', 0x1B};
  // This write goes straight to the port, past the link, so it has no framing, waits for no answer
  // and uses up no sequence number.
  ASSERT_EQ(OutLibWrite(link_.port, raw, sizeof raw), 0);

  // A text packet carries its length after the attribute block.
  std::vector<uint8_t> text(30 + 3, 0);
  // The 33 bytes are 6 up to the command, the letter A, 16 attribute bytes, the letter B, 2 length
  // bytes, 3 of text and 4 of checksum.
  WritePacketHeader(link_, text);
  text[4] = 'P';
  text[5] = 'U';
  text[6] = 'A';
  std::copy(std::begin(kInitialTextAttributes), std::end(kInitialTextAttributes), text.begin() + 7);
  text[23] = 'B';
  // The length counts the H, the i and the 0x0C; its second byte, at 25, stays zero.
  text[24] = 3;
  text[26] = 'H';
  text[27] = 'i';
  text[28] = 0x0C;
  SealPacket(text);
  EXPECT_EQ(LinkSend(&link_, text), PRN_OK);
  EXPECT_EQ(LinkSend(&link_, Packet()), PRN_OK);

  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].command, "PU");
  EXPECT_TRUE(packets[0].crcOk);
  // The payload is everything between the command and the checksum, offsets 6 to 28, which makes
  // 23 bytes. The H at offset 26 is therefore payload byte 20.
  ASSERT_EQ(packets[0].payload.size(), 23u);
  EXPECT_EQ(packets[0].payload[0], 'A');
  EXPECT_EQ(packets[0].payload[20], 'H');
  EXPECT_EQ(packets[1].command, "PD");
  // The printer found the right end of the text packet, or the packet after it would not have been
  // recognised in sequence.
  EXPECT_TRUE(packets[1].sequenceOk);
  EXPECT_EQ(printer.strayBytes(), (std::vector<uint8_t>{'r', 'a', 'w', 0x1B}));
}

} // namespace
} // namespace quillory::test
