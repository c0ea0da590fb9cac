#pragma once
// The MW140's raster line coding: lines are sent mirrored (the printer lays
// the dots down from the sheet's right edge) and compressed with PackBits.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillory::mw140 {

// Room EncodePackBits may need for a line of n bytes.
constexpr size_t PackBitsBound(size_t n) { return n + n / 2 + 2; }

// PackBits (TIFF compression 32773) as the MW140 takes it, left to right:
// a run of two or more equal bytes becomes 1 - run and the byte; otherwise
// the bytes that each differ from the next one, up to but not including the
// line's last byte, become count - 1 and the bytes; a last byte left on its
// own becomes 0 and the byte. Runs and groups never exceed 128 bytes for
// the lines the driver sends (102 bytes); longer ones are split at 128.
// `out` must hold PackBitsBound(line.size()) bytes. Returns the length.
size_t EncodePackBits(std::span<const uint8_t> line, uint8_t* out);

// Writes the line reversed: byte i, its bits in reverse order, becomes
// byte n - 1 - i of `out` (which holds line.size() bytes).
void MirrorLine(std::span<const uint8_t> line, uint8_t* out);

} // namespace quillory::mw140
