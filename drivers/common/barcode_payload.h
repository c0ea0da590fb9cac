#pragma once
// The two packets that print a barcode on a Panasonic printer: the parameter
// packet ("P" "B", 20-byte payload) and the data packet ("P" "T").
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillory {

// Character tables of the code-128 style symbologies: a character is sent as
// the first index whose entry equals it (0 when no entry does).
extern const std::array<uint8_t, 104> BarcodeSetA;
extern const std::array<uint8_t, 104> BarcodeSetB;

// Barcode types the printer can print: 0-5, 9, 10, 11, 14 and 18.
bool IsSupportedBarcodeType(int type);

// The parameters of the barcode being sent, as the parameter packet carries
// them (positions and height in tenths of a millimetre).
struct BarcodeParameters {
  int type = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t height = 0;
  int8_t narrowCode = 0;
  int8_t wideCode = 0;
  uint8_t dataLength = 0;
  int textVisible = 0;
};

// Fills the parameters from a caller's values: height in dots becomes
// (int)(height x 2.54) tenths of a millimetre (50 when that is 0), the bar
// widths become codes of twice their value (1 and 3 when that is 0 in its
// low byte). The data length byte is left for BuildBarcodeData.
BarcodeParameters MakeBarcodeParameters(int type, int16_t x, int16_t y, int height, int narrow, int wide,
                                        int textVisible);

// The data packet's payload for a supported type and the data length byte
// the parameter packet announces.
struct BarcodeData {
  std::vector<uint8_t> payload;
  uint8_t lengthByte = 0;
};
BarcodeData BuildBarcodeData(int type, std::string_view data);

// The 20-byte payload of the parameter packet.
std::array<uint8_t, 20> BuildBarcodeParameterPayload(const BarcodeParameters& params);

} // namespace quillory
