#pragma once
// Shared set-up of the drv-panasonic-raster tests: a private device root
// whose configuration points the driver at the simulated printer on
// loopback, recorded message boxes and waits, and helpers that build the
// line packet payloads a page is expected to produce.
#include "tests/drivers/panasonic_link/panasonic_printer_fixture.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quillory::test {

inline constexpr int kLineBytes = 48;
inline constexpr size_t kLinePayloadSize = 962;

using Line = std::vector<uint8_t>;

inline Line FullLine() { return Line(kLineBytes, 0xFF); }

// The payload of a line packet: the line index, then 20 lines of which the
// listed slots hold the given bytes and all others are white.
inline std::vector<uint8_t> LinePayload(uint16_t index, std::initializer_list<std::pair<int, Line>> slots = {}) {
  std::vector<uint8_t> payload(kLinePayloadSize, 0);
  payload[0] = static_cast<uint8_t>(index & 0xFF);
  payload[1] = static_cast<uint8_t>(index >> 8);
  for (const auto& [slot, line] : slots) std::copy(line.begin(), line.end(), payload.begin() + 2 + slot * kLineBytes);
  return payload;
}

class PanasonicRasterTest : public PanasonicPrinterTest {
protected:
  PanasonicRasterTest() : PanasonicPrinterTest(u"drv-panasonic-raster.dll") {}
};

} // namespace quillory::test
