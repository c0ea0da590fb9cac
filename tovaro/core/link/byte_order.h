#pragma once
// Big-endian (network order) numbers inside byte buffers: every number on the
// conversion link travels this way.
#include <cstdint>
#include <span>

namespace quillory::tovaro {

inline void PutU16(std::span<uint8_t> at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

inline void PutU32(std::span<uint8_t> at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

inline uint16_t GetU16(std::span<const uint8_t> at) {
  return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

inline uint32_t GetU32(std::span<const uint8_t> at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

} // namespace quillory::tovaro
