/*
 * Run-length encodes one graphics line: bytes 00 00 FF become G, 00 02, FF 01.
 */
#include "drivers/drv-oneil-raster/oneil_line_encoding.h"

namespace quillory::oneil {

std::vector<uint8_t> EncodeGraphicsLine(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  // Worst case: no two neighbours are equal, so each byte takes a pair.
  out.reserve(1 + 2 * bytes.size());
  out.push_back('G');
  size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t value = bytes[at];
    size_t run = 1;
    while (at + run < bytes.size() && bytes[at + run] == value && run < 255) ++run;
    out.push_back(value);
    out.push_back(static_cast<uint8_t>(run));
    at += run;
  }
  return out;
}

} // namespace quillory::oneil
