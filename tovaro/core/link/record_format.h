#pragma once
// The enciphered record: a 10-byte header {u16 header length = 10, u32 cipher
// length E, u32 plain length P}, big-endian, then E bytes of Blowfish cipher
// text whose first P bytes, deciphered, are the record's content. The sender
// pads the content with 1 to 8 zero bytes to a whole number of blocks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillory::tovaro {

constexpr size_t kRecordHeaderSize = 10;
constexpr uint16_t kRecordHeaderLength = 10;

struct RecordHeader {
  uint32_t cipherLength = 0;
  uint32_t plainLength = 0;
};

// The cipher length of a record of n plain bytes: n - n % 8 + 8.
inline uint64_t CipherLengthFor(uint64_t plainLength) { return plainLength - plainLength % 8 + 8; }

std::array<uint8_t, kRecordHeaderSize> EncodeRecordHeader(const RecordHeader& header);
// The first two bytes are not looked at.
RecordHeader DecodeRecordHeader(std::span<const uint8_t, kRecordHeaderSize> bytes);

enum class RecordProblem {
  None,
  CipherNotWholeBlocks, // E is not a multiple of 8
  PlainLongerThanCipher, // P > E
  TooLarge,              // E above the receiver's limit
};

RecordProblem CheckRecordHeader(const RecordHeader& header, uint32_t largestCipherLength);

} // namespace quillory::tovaro
