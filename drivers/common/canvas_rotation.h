#pragma once
// The quarter turn of a landscape page for output: picture dot (i, j) - column
// i, row j - becomes bit j mod 8 (value 2 to the power j mod 8) of byte
// (i + 1) * B - 1 - j / 8, where B is the number of rows over 8. Output line i
// is picture column i, its leftmost dot the picture's bottom row.
#include <cstddef>
#include <cstdint>

namespace quillory {

// Turns `picture` (height rows of stride bytes; height a multiple of 8) into
// `out`, which must hold stride * height bytes and must not overlap it.
// Every byte of out is written.
void RotateQuarterTurn(const uint8_t* picture, size_t stride, size_t height, uint8_t* out);

} // namespace quillory
