#pragma once
// The packets of the Panasonic printers' own command mode, framed as every
// Panasonic packet (see drivers/common/panasonic_packet.h):
//
//   text   "P" "U": 02, sequence, identifier, "PU", "A", the 16-byte text
//          attribute block, "B", length L (2 bytes), L bytes of text, CRC-32.
//          The block's bytes 3-4 hold the horizontal position in tenths of a
//          millimetre. A text that leaves the line open for more ends with
//          the byte 0C (counted in L).
//   bitmap "P" "D", 50-byte payload: line index (bit 15 on a bitmap's last
//          line) and the 48 bytes of one 384-dot line.
//   logo   "P" "G", 6-byte payload: 0, position (tenths of a millimetre),
//          0, 0, logo number.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quillory {
struct PanasonicLink;
}

namespace quillory::panasonic {

inline constexpr int kLineDots = 384;
inline constexpr int kLineBytes = kLineDots / 8;
inline constexpr uint8_t kLineContinues = 0x0C;
inline constexpr uint16_t kLastLine = 0x8000;

// Dots to tenths of a millimetre as the printer takes positions.
int PositionTenths(int dots);

// Text packet for the link's current position and attribute block.
std::vector<uint8_t> TextPacket(const PanasonicLink& link, std::string_view text, bool lineContinues);
std::vector<uint8_t> BitmapLinePacket(const PanasonicLink& link, uint16_t lineIndex,
                                      std::span<const uint8_t, kLineBytes> dots);
std::vector<uint8_t> LogoPacket(const PanasonicLink& link, uint8_t logoNumber);

} // namespace quillory::panasonic
