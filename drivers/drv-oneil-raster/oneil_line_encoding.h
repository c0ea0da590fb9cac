#pragma once
// The run-length form of an O'Neil graphics line.
#include <cstdint>
#include <span>
#include <vector>

namespace quillory::oneil {

// "G" followed by (value, count) pairs, one pair per maximal run of equal
// bytes, left to right. The pairs describe exactly `bytes` (at most 255
// bytes, so every count fits one byte).
std::vector<uint8_t> EncodeGraphicsLine(std::span<const uint8_t> bytes);

} // namespace quillory::oneil
