#pragma once
// Shared set-up of the drv-panasonic tests and the payloads its packets are
// expected to carry.
#include "tests/drivers/panasonic_link/panasonic_printer_fixture.h"

#include <string>
#include <vector>

namespace quillory::test {

class PanasonicNativeTest : public PanasonicPrinterTest {
protected:
  PanasonicNativeTest() : PanasonicPrinterTest(u"drv-panasonic.dll") {}
};

// The payload of a text packet as the simulator keeps it (from the "A" on):
// the attribute block with the position in tenths of a millimetre and the
// width and height codes, the length, the text and, when the line continues,
// the byte 0C.
inline std::vector<uint8_t> TextPayload(const std::string& text, int positionTenths, int widthCode = 2,
                                        int heightCode = 2, bool lineContinues = true) {
  std::vector<uint8_t> payload = {'A', 0x0E, 0x00, 0x00, static_cast<uint8_t>(positionTenths & 0xFF),
                                  static_cast<uint8_t>(positionTenths >> 8), 0x00, 0x00,
                                  static_cast<uint8_t>(widthCode), static_cast<uint8_t>(heightCode),
                                  0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 'B'};
  const size_t length = text.size() + (lineContinues ? 1 : 0);
  payload.push_back(static_cast<uint8_t>(length & 0xFF));
  payload.push_back(static_cast<uint8_t>(length >> 8));
  payload.insert(payload.end(), text.begin(), text.end());
  if (lineContinues) payload.push_back(0x0C);
  return payload;
}

// An empty text packet: the line ends.
inline std::vector<uint8_t> LineEndPayload(int widthCode = 2, int heightCode = 2) {
  return TextPayload("", 0, widthCode, heightCode, false);
}

} // namespace quillory::test
