/*
 * Mirrors and compresses raster lines in two separate steps. SendPage mirrors first, so that the
 * runs are found in the order the bytes are sent.
 */
#include "drivers/drv-mw140/mw140_packbits.h"

#include <array>

namespace quillory::mw140 {

namespace {

constexpr size_t kLongestGroup = 128;

// Built at compile time; 0x03, for example, maps to 0xC0.
constexpr std::array<uint8_t, 256> kReversedBits = [] {
  std::array<uint8_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (value & (1 << bit)) reversed |= 0x80 >> bit;
    table[static_cast<size_t>(value)] = static_cast<uint8_t>(reversed);
  }
  return table;
}();

} // namespace

size_t EncodePackBits(std::span<const uint8_t> line, uint8_t* out) {
  const size_t n = line.size();
  size_t written = 0;
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < kLongestGroup && line[i + run] == line[i]) ++run;
    if (run >= 2) {
      out[written++] = static_cast<uint8_t>(1 - static_cast<int>(run));
      out[written++] = line[i];
      i += run;
    } else if (i + 1 < n) {
      // Bytes that differ from their successor; the line's last byte never
      // joins such a group.
      size_t count = 0;
      while (i + count + 1 < n && count < kLongestGroup && line[i + count] != line[i + count + 1]) ++count;
      // The count is at least 1 here, because a run of 1 with a byte after it means the two
      // differ. A B C becomes 1 A B, then 0 C.
      out[written++] = static_cast<uint8_t>(count - 1);
      for (size_t k = 0; k < count; ++k) out[written++] = line[i + k];
      i += count;
    } else {
      out[written++] = 0;
      out[written++] = line[i];
      ++i;
    }
  }
  return written;
}

void MirrorLine(std::span<const uint8_t> line, uint8_t* out) {
  const size_t n = line.size();
  // `out` must not overlap `line`: mirroring in place would overwrite bytes not yet read.
  for (size_t i = 0; i < n; ++i) out[n - 1 - i] = kReversedBits[line[i]];
}

} // namespace quillory::mw140
