/*
 * Frames a payload into a packet for LinkSend, taking sequence number and identifier from the
 * link. BuildPacket fills header and payload first and seals last, because the CRC covers both. A
 * change to any byte after the first needs another SealPacket.
 */
#include "drivers/common/panasonic_packet.h"

#include "drivers/common/panasonic_link.h"

#include <zlib.h>

#include <algorithm>

namespace quillory {

uint32_t PacketCrc(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes the length as uInt: feed very long inputs in pieces.
  while (!bytes.empty()) {
    const size_t piece = bytes.size() > 0x40000000u ? 0x40000000u : bytes.size();
    crc = crc32(crc, bytes.data(), static_cast<uInt>(piece));
    bytes = bytes.subspan(piece);
  }
  return static_cast<uint32_t>(crc);
}

void WritePacketHeader(const PanasonicLink& link, std::span<uint8_t> packet) {
  if (packet.size() < 4) return;
  packet[0] = kPacketStart;
  packet[1] = static_cast<uint8_t>(link.sequence & 0xFF);
  packet[2] = link.printerId[0];
  packet[3] = link.printerId[1];
}

void SealPacket(std::span<uint8_t> packet) {
  if (packet.size() < 1 + kPacketCrcSize) return;
  const size_t end = packet.size() - kPacketCrcSize;
  // With a 3-byte payload the packet has 15 bytes and end is 11: the CRC covers bytes 1 to 10 and
  // goes into 11 to 14.
  PutLe32(packet.data() + end, PacketCrc(packet.subspan(1, end - 1)));
}

std::vector<uint8_t> BuildPacket(const PanasonicLink& link, char command1, char command2,
                                 std::span<const uint8_t> payload) {
  // LinkSend refuses the empty vector, so an oversized payload is never written.
  if (payload.size() > 0xFFFF) return {};
  std::vector<uint8_t> packet(payload.size() + kPacketOverhead, 0);
  WritePacketHeader(link, packet);
  packet[4] = static_cast<uint8_t>(command1);
  packet[5] = static_cast<uint8_t>(command2);
  PutLe16(packet.data() + 6, static_cast<uint16_t>(payload.size()));
  if (!payload.empty()) std::copy(payload.begin(), payload.end(), packet.begin() + kPacketHeaderSize);
  SealPacket(packet);
  return packet;
}

} // namespace quillory
