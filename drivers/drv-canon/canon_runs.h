#pragma once
// The Canon i70's raster line coding: the line cut into runs of equal bytes.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillory::canon {

// Cuts the line, left to right, into runs of at most 128 equal bytes, each
// written as two bytes: 1 - length (0 for a single byte, -1 to -127 for 2 to
// 128) and the byte. The result reads as PackBits. `out` holds at least
// 2 * line.size() bytes. Returns the length; 0 for an empty line.
size_t EncodeRuns(std::span<const uint8_t> line, uint8_t* out);

} // namespace quillory::canon
