#pragma once
// Helpers for writing printer streams by hand in tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace quillory::decode::test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// ESC followed by the text, e.g. Esc("*r2400S").
inline std::string Esc(const std::string& text) { return "\x1b" + text; }

inline std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// Reference CRC-32 (reflected 0xEDB88320, initial and final all ones), bit by
// bit, independent of the decoder's own.
inline uint32_t TestCrc(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
  }
  return ~crc;
}

inline std::string Le16(unsigned v) {
  return Bytes({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF)});
}

inline constexpr uint16_t kPanasonicId = 0x3412;

// A Panasonic packet: 0x02, sequence, identifier, command, length, payload, CRC.
inline std::string Packet(int sequence, const std::string& command, const std::string& payload,
                          uint16_t id = kPanasonicId) {
  std::string body = Bytes({sequence}) + Le16(id) + command + Le16(static_cast<unsigned>(payload.size())) + payload;
  const uint32_t crc = TestCrc(body);
  return "\x02" + body + Le16(crc & 0xFFFF) + Le16(crc >> 16);
}

// A Panasonic line packet: 20 lines of 48 bytes; `ink` maps slots to their
// first byte.
inline std::string LinePacket(int sequence, unsigned index, std::initializer_list<std::pair<int, int>> ink = {}) {
  std::string lines(960, '\0');
  for (auto [slot, value] : ink) lines[static_cast<std::size_t>(slot) * 48] = static_cast<char>(value);
  return Packet(sequence, "PD", Le16(index) + lines);
}

// The payload of a Panasonic barcode parameter packet.
inline std::string Parameters(int symbology, int byte6, int narrow, int wide, unsigned height, int textVisible,
                              int lengthByte) {
  return Bytes({0}) + Le16(0) + Le16(0) + Bytes({symbology, byte6, narrow, 2, wide, 6, 5}) + Le16(height) +
         Le16(60) + Bytes({0, textVisible, 1, lengthByte});
}

inline const std::string kPanasonicHandshake = Bytes({0x05, 0x00, 0x00});

}  // namespace quillory::decode::test
