/*
 * Cuts the stream into packets in one pass from front to back, taking one handshake request or one
 * whole packet per turn of the loop. The expected sequence number, the link's identifier and the
 * raw bytes of the last packet are carried from turn to turn and start afresh at a handshake.
 * Damage that hides where the next packet begins ends the loop, while a packet that is whole but
 * fails a check is still listed.
 */
#include "tools/decoders/panasonic_packets.h"

#include "tools/decoders/page_image.h"

#include <zlib.h>

namespace quillory::decode {
namespace {

// Each byte goes through uint8_t first, because a signed char of 0x80 or more would carry its sign
// into the high bits. The caller makes sure that both bytes exist.
unsigned Le16(std::string_view s, std::size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<unsigned>(static_cast<uint8_t>(s[at + 1])) << 8);
}

uint32_t Le32(std::string_view s, std::size_t at) {
  return static_cast<uint32_t>(Le16(s, at)) | (static_cast<uint32_t>(Le16(s, at + 2)) << 16);
}

}  // namespace

uint32_t PanasonicCrc(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  return static_cast<uint32_t>(crc);
}

PanasonicPacketList ParsePanasonicPackets(std::string_view s) {
  PanasonicPacketList list;
  auto fail = [&](std::size_t offset, std::string message) {
    if (!list.error.empty()) return;
    list.error = std::move(message);
    list.errorOffset = offset;
  };
  std::size_t pos = 0;
  int expected = 1;               // next sequence number
  bool identifierKnown = false;   // fixed for a link once its first packet arrived
  uint16_t identifier = 0;
  std::string_view previous;      // raw bytes of the packet before
  while (pos < s.size()) {
    const auto first = static_cast<uint8_t>(s[pos]);
    if (first == 0x05) {
      if (s.size() - pos < 3 || s[pos + 1] != 0 || s[pos + 2] != 0) {
        fail(pos, "damaged handshake request");
        break;
      }
      ++list.handshakes;
      expected = 1;
      identifierKnown = false;
      previous = {};
      pos += 3;
      continue;
    }
    if (first != 0x02) {
      fail(pos, "byte " + HexByte(first) + " where a packet should start");
      break;
    }
    if (s.size() - pos < 8) {
      fail(pos, "packet header cut off");
      break;
    }
    PanasonicPacket packet;
    packet.offset = pos;
    packet.sequence = static_cast<uint8_t>(s[pos + 1]);
    packet.identifier = static_cast<uint16_t>(Le16(s, pos + 2));
    packet.command = std::string(s.substr(pos + 4, 2));
    std::size_t payloadStart = pos + 8;
    std::size_t total = 0;
    if (packet.command == "PU") {
      if (s.size() - pos < 26) {
        fail(pos, "text packet header cut off");
        break;
      }
      payloadStart = pos + 6;
      // The 26 bytes up to the end of the length field, the text and 4 bytes of CRC: a length of
      // 10 makes a packet of 40 bytes and a payload of 30.
      total = 30 + Le16(s, pos + 24);
    } else {
      total = 12 + Le16(s, pos + 6);
    }
    if (s.size() - pos < total) {
      fail(pos, "packet " + packet.command + " cut off");
      break;
    }
    const std::string_view raw = s.substr(pos, total);
    packet.payload = std::string(s.substr(payloadStart, pos + total - 4 - payloadStart));
    packet.crc = Le32(s, pos + total - 4);
    packet.crcOk = PanasonicCrc(raw.substr(1, total - 5)) == packet.crc;
    packet.resend = !previous.empty() && raw == previous;
    if (!packet.crcOk) fail(pos, "bad CRC in packet " + packet.command);
    // A resend repeats a number already counted, so it skips the order checks. Otherwise counting
    // goes on from the number received, even an unexpected one, and 255 leads back to 1.
    if (!packet.resend) {
      if (packet.sequence != expected)
        fail(pos, "sequence number " + std::to_string(packet.sequence) + " where " + std::to_string(expected) +
                      " was expected");
      expected = packet.sequence >= 255 ? 1 : packet.sequence + 1;
      if (identifierKnown && packet.identifier != identifier)
        fail(pos, "printer identifier changed within the link");
      identifierKnown = true;
      identifier = packet.identifier;
    }
    previous = raw;
    list.packets.push_back(std::move(packet));
    pos += total;
  }
  return list;
}

}  // namespace quillory::decode
