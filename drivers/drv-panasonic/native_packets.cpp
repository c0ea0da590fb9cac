/*
 * Lays out the three packet kinds as byte vectors ready to send; nothing here touches the port or
 * changes the link. Text and logo packets read the horizontal position from the link and convert
 * it to tenths of a millimetre, so the caller must set it beforehand.
 */
#include "drivers/drv-panasonic/native_packets.h"

#include "drivers/common/panasonic_link.h"
#include "drivers/common/panasonic_packet.h"

#include <algorithm>
#include <array>

namespace quillory::panasonic {

namespace {

constexpr size_t kTextHeader = 26; // up to and including the length field

} // namespace

// Multiplying before the integer division keeps the precision: 100 dots give 125, and 1 dot gives
// 1.
int PositionTenths(int dots) { return (dots * 1250) / 1000; }

std::vector<uint8_t> TextPacket(const PanasonicLink& link, std::string_view text, bool lineContinues) {
  const size_t length = text.size() + (lineContinues ? 1 : 0);
  if (length > 0xFFFF) return {};
  std::vector<uint8_t> packet(kTextHeader + length + kPacketCrcSize, 0);
  WritePacketHeader(link, packet);
  packet[4] = 'P';
  packet[5] = 'U';
  packet[6] = 'A';
  std::copy(std::begin(link.textAttributes), std::end(link.textAttributes), packet.begin() + 7);
  // This overwrites bytes 3 and 4 of the attribute block, so it must follow the copy above.
  PutLe16(packet.data() + 7 + 3, static_cast<uint16_t>(PositionTenths(link.horizontalPosition)));
  packet[23] = 'B';
  PutLe16(packet.data() + 24, static_cast<uint16_t>(length));
  std::copy(text.begin(), text.end(), packet.begin() + kTextHeader);
  if (lineContinues) packet[kTextHeader + text.size()] = kLineContinues;
  // Sealing comes last, once every byte before the CRC is final.
  SealPacket(packet);
  return packet;
}

std::vector<uint8_t> BitmapLinePacket(const PanasonicLink& link, uint16_t lineIndex,
                                      std::span<const uint8_t, kLineBytes> dots) {
  std::array<uint8_t, 2 + kLineBytes> payload{};
  PutLe16(payload.data(), lineIndex);
  std::copy(dots.begin(), dots.end(), payload.begin() + 2);
  return BuildPacket(link, 'P', 'D', payload);
}

std::vector<uint8_t> LogoPacket(const PanasonicLink& link, uint8_t logoNumber) {
  std::array<uint8_t, 6> payload{};
  // Bytes 0, 3 and 4 stay zero from the initialisation; 120 dots put 150 in bytes 1 and 2.
  PutLe16(payload.data() + 1, static_cast<uint16_t>(PositionTenths(link.horizontalPosition)));
  payload[5] = logoNumber;
  return BuildPacket(link, 'P', 'G', payload);
}

} // namespace quillory::panasonic
