#pragma once
// Splits a Panasonic packet stream (host to printer) into its packets and
// checks the frame: every CRC-32, the sequence numbers and the printer
// identifier.
//
// Packet: 0x02, sequence, identifier (2 bytes), command (2 letters), payload
// length (2 bytes), payload, CRC-32 of everything after the 0x02 up to the
// end of the payload; numbers little-endian. Text packets ("PU") carry their
// length at offset 24 instead (after "A", the 16-byte attribute block and
// "B"). The host's handshake request 05 00 00 starts a new link: sequence
// numbers then count 1, 2, ..., 255, 1, ... over the packets the printer
// acknowledged, so a packet sent again after a missing acknowledgement keeps
// its number; an identical copy of the packet before it is accepted as such
// a resend and marked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::decode {

struct PanasonicPacket {
  std::size_t offset = 0;  // where the 0x02 stands in the stream
  uint8_t sequence = 0;
  uint16_t identifier = 0;
  std::string command;  // "PD", "PB", "PT", "PU", "PG"
  // The bytes after the length field up to the CRC; for "PU" the bytes from
  // offset 6 (the "A") up to the CRC.
  std::string payload;
  uint32_t crc = 0;      // as sent
  bool crcOk = false;    // the sent CRC matches the packet
  bool resend = false;   // an identical copy of the packet before it
};

struct PanasonicPacketList {
  std::vector<PanasonicPacket> packets;
  int handshakes = 0;  // 05 00 00 requests seen
  // First problem (bad CRC, sequence gap, changed identifier, damaged frame);
  // empty when every packet checked out. A damaged frame stops the listing,
  // the other problems do not.
  std::string error;
  std::size_t errorOffset = 0;
  bool ok() const { return error.empty(); }
};

PanasonicPacketList ParsePanasonicPackets(std::string_view stream);

uint32_t PanasonicCrc(std::string_view bytes);  // CRC-32 (IEEE 802.3)

}  // namespace quillory::decode
