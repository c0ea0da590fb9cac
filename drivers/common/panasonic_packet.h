#pragma once
// Framing of the packets a host sends to a Panasonic printer:
//
//   0x02, sequence, identifier (2), command (2), length n (2), payload (n), CRC-32 (4)
//
// Numbers are little-endian. The CRC covers everything after the 0x02 up to
// the end of the payload and is the IEEE 802.3 CRC-32 (zlib's crc32).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillory {

struct PanasonicLink;

inline constexpr uint8_t kPacketStart = 0x02;
// Bytes a packet carries besides its payload: the 8-byte header and the CRC.
inline constexpr size_t kPacketHeaderSize = 8;
inline constexpr size_t kPacketCrcSize = 4;
inline constexpr size_t kPacketOverhead = kPacketHeaderSize + kPacketCrcSize;

// CRC-32 of the bytes (initial value all ones, final inversion).
uint32_t PacketCrc(std::span<const uint8_t> bytes);

inline void PutLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}
inline void PutLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Writes bytes 0-3 of a packet: the start byte, the link's current sequence
// number (low byte) and the printer identifier. Used again before a reused
// buffer goes out, so it always carries the current sequence number.
void WritePacketHeader(const PanasonicLink& link, std::span<uint8_t> packet);

// Computes the CRC over bytes 1 .. size-5 and stores it in the last four
// bytes. The packet must hold at least the start byte and the CRC.
void SealPacket(std::span<uint8_t> packet);

// A complete packet for the link: header with the current sequence number and
// identifier, the two command letters, the payload length, the payload and
// the CRC. An empty vector when the payload is too long for its 16-bit length.
std::vector<uint8_t> BuildPacket(const PanasonicLink& link, char command1, char command2,
                                 std::span<const uint8_t> payload);

} // namespace quillory
