// Packet framing and the translation of port results.
#include "drivers/common/driver_contract.h"
#include "drivers/common/panasonic_link.h"
#include "drivers/common/panasonic_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

// Bit-by-bit reflected CRC-32, written from the polynomial so the packet code
// is checked against something other than the library it uses.
uint32_t ReferenceCrc(const uint8_t* data, size_t size) {
  // The register starts as all ones and is inverted at the end, so empty input gives ~0xFFFFFFFF,
  // which is 0, the value the test below expects for an empty packet.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The lowest bit goes first: each step shifts right and applies the polynomial, in its
    // bit-reversed form 0xEDB88320, only when the bit shifted out was 1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
  }
  return ~crc;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PanasonicPacket, CrcIsTheIeeeChecksum) {
  // The digits 1 to 9 are the customary check input for CRC algorithms, and 0xCBF43926 is the
  // published result for CRC-32.
  const auto check = Bytes("123456789");
  EXPECT_EQ(PacketCrc(check), 0xCBF43926u);
  EXPECT_EQ(PacketCrc({}), 0u);
  // Because 7 is odd, i * 7 cut to a byte runs through all 256 values before it repeats, so the
  // 1000 bytes exercise each byte value.
  std::vector<uint8_t> ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(PacketCrc(ramp), ReferenceCrc(ramp.data(), ramp.size()));
}

TEST(PanasonicPacket, BuildsHeaderPayloadAndCrcByteForByte) {
  PanasonicLink link;
  link.sequence = 0x107; // only the low byte travels
  link.printerId[0] = 0x4B;
  link.printerId[1] = 0x31;
  const std::vector<uint8_t> payload = {0xAA, 0x00, 0x55};
  const std::vector<uint8_t> packet = BuildPacket(link, 'P', 'B', payload);

  // The layout is the start byte 0x02, the sequence number, two identifier bytes, two command
  // letters, the payload length with its low byte first, then the payload.
  std::vector<uint8_t> expected = {0x02, 0x07, 0x4B, 0x31, 'P', 'B', 0x03, 0x00, 0xAA, 0x00, 0x55};
  // The checksum leaves out the start byte and covers everything from the sequence number to the
  // end of the payload.
  const uint32_t crc = ReferenceCrc(expected.data() + 1, expected.size() - 1);
  // The four checksum bytes follow with the lowest first.
  for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  EXPECT_EQ(packet, expected);
  // The fixed part is 12 bytes: 8 before the payload and 4 of checksum after it.
  EXPECT_EQ(packet.size(), payload.size() + 12);
}

TEST(PanasonicPacket, EmptyAndOversizePayloads) {
  PanasonicLink link;
  link.sequence = 1;
  const std::vector<uint8_t> empty = BuildPacket(link, 'P', 'T', {});
  ASSERT_EQ(empty.size(), 12u);
  EXPECT_EQ(empty[6], 0);
  EXPECT_EQ(empty[7], 0);

  // A length field that cannot hold the payload would desynchronise the printer.
  std::vector<uint8_t> huge(0x10000);
  // 0x10000 would be written as 0 in the two length bytes, so BuildPacket refuses it by returning
  // an empty vector. 0xFFFF is the largest payload that fits.
  EXPECT_TRUE(BuildPacket(link, 'P', 'T', huge).empty());
  huge.resize(0xFFFF);
  const auto largest = BuildPacket(link, 'P', 'T', huge);
  ASSERT_EQ(largest.size(), 0xFFFFu + 12);
  EXPECT_EQ(largest[6], 0xFF);
  EXPECT_EQ(largest[7], 0xFF);
}

TEST(PanasonicPacket, ReusedBufferTakesTheCurrentSequenceAndAFreshCrc) {
  PanasonicLink link;
  link.printerId[0] = 0x12;
  link.printerId[1] = 0x34;
  // The 20 bytes are an 8-byte header, 8 bytes of payload and 4 of checksum. The command and
  // length are filled in once, outside the loop, and only the rest changes from packet to packet.
  std::vector<uint8_t> packet(20, 0);
  packet[4] = 'P';
  packet[5] = 'D';
  packet[6] = 8;
  for (int seq : {1, 2, 255}) {
    link.sequence = seq;
    // The value is 3, then 6, then 253, since 765 is cut to a byte.
    packet[8] = static_cast<uint8_t>(seq * 3); // the payload changes too
    // The header must be written before sealing, because the checksum covers the sequence number
    // and the identifier.
    WritePacketHeader(link, packet);
    SealPacket(packet);
    EXPECT_EQ(packet[0], 0x02);
    EXPECT_EQ(packet[1], seq);
    EXPECT_EQ(packet[2], 0x12);
    EXPECT_EQ(packet[3], 0x34);
    // Bytes 1 to 15 are covered: the whole buffer without the start byte and the four checksum
    // bytes.
    const uint32_t crc = ReferenceCrc(packet.data() + 1, 15);
    // The top byte is made unsigned before its shift by 24, because a value of 0x80 or more would
    // otherwise reach the sign bit of an int.
    EXPECT_EQ(packet[16] | (packet[17] << 8) | (packet[18] << 16) | (static_cast<uint32_t>(packet[19]) << 24), crc);
  }
}

TEST(PanasonicLink, MapPortResultTranslatesEveryPortCode) {
  // Several port failures share PRN_ERR_PORT, while a time-out keeps its own result so that a
  // silent printer can be recognised. The last three rows are values without a named port code and
  // become PRN_ERR_DEVICE.
  const struct {
    int port;
    int driver;
  } table[] = {
      {OUTLIB_OK, PRN_OK},
      {OUTLIB_ERR_NO_MEMORY, PRN_ERR_FAILED},
      {OUTLIB_ERR_BAD_HANDLE, PRN_ERR_NO_JOB},
      {OUTLIB_ERR_OPEN, PRN_ERR_PORT},
      {OUTLIB_ERR_BAD_PARAMETER, PRN_ERR_BAD_OPTION},
      {OUTLIB_ERR_WRITE, PRN_ERR_PORT},
      {OUTLIB_ERR_NOT_OPEN, PRN_ERR_PORT},
      {OUTLIB_ERR_NO_DEVICE, PRN_ERR_PORT},
      {OUTLIB_ERR_READ, PRN_ERR_PORT},
      {OUTLIB_ERR_TIMEOUT, PRN_ERR_NO_REPLY},
      {OUTLIB_ERR_UNSUPPORTED, PRN_ERR_PORT_OTHER},
      {11, PRN_ERR_DEVICE},
      {-1, PRN_ERR_DEVICE},
      {1000, PRN_ERR_DEVICE},
  };
  for (const auto& row : table) EXPECT_EQ(MapPortResult(row.port), row.driver) << "port result " << row.port;
}

TEST(PanasonicLink, NothingIsSentOnALinkThatIsNotConnected) {
  PanasonicLink link; // zeroed: never opened
  // A packet can be built without a connection, so the refusal below comes from LinkSend and not
  // from an empty packet.
  const std::vector<uint8_t> packet = BuildPacket(link, 'P', 'D', std::vector<uint8_t>(4));
  EXPECT_EQ(LinkSend(&link, packet), kLinkNotAcknowledged);
  EXPECT_EQ(LinkClose(&link), PRN_OK); // no port to close
  EXPECT_EQ(LinkSend(nullptr, packet), kLinkNotAcknowledged);
}

} // namespace
} // namespace quillory
