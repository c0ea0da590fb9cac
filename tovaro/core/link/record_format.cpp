/*
 * Converts a record's two lengths to and from the 10 header bytes and checks them against the
 * receiver's limit.
 */
#include "tovaro/core/link/record_format.h"

#include "tovaro/core/link/byte_order.h"

namespace quillory::tovaro {

std::array<uint8_t, kRecordHeaderSize> EncodeRecordHeader(const RecordHeader& header) {
  std::array<uint8_t, kRecordHeaderSize> bytes{};
  // Five plain bytes give the header 00 0A, 00 00 00 08, 00 00 00 05.
  PutU16(std::span(bytes).subspan(0), kRecordHeaderLength);
  PutU32(std::span(bytes).subspan(2), header.cipherLength);
  PutU32(std::span(bytes).subspan(6), header.plainLength);
  return bytes;
}

RecordHeader DecodeRecordHeader(std::span<const uint8_t, kRecordHeaderSize> bytes) {
  return {GetU32(bytes.subspan(2)), GetU32(bytes.subspan(6))};
}

// The first problem found is returned. Both lengths 0 pass, as does a cipher length equal to the
// limit.
RecordProblem CheckRecordHeader(const RecordHeader& header, uint32_t largestCipherLength) {
  if (header.cipherLength % 8 != 0) return RecordProblem::CipherNotWholeBlocks;
  if (header.plainLength > header.cipherLength) return RecordProblem::PlainLongerThanCipher;
  if (header.cipherLength > largestCipherLength) return RecordProblem::TooLarge;
  return RecordProblem::None;
}

} // namespace quillory::tovaro
