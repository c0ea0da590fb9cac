#pragma once
// PCL compression method 1: a dot row as pairs of (repeat count - 1, byte).
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillory::pcl {

// Encodes `line` into `out`, which must hold at least 2 * line.size() bytes;
// bytes of that room past the encoded length may be written over as scratch.
// Runs of one byte value longer than 256 are split after each 256 bytes.
// Returns the encoded length: twice the number of runs.
size_t EncodeRunLength(std::span<const uint8_t> line, uint8_t* out);

} // namespace quillory::pcl
