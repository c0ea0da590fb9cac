// Barcode data payloads, their length bytes and the parameter packet payload.
#include "drivers/common/barcode_payload.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace quillory {
namespace {

TEST(BarcodePayload, DataPayloadAndLengthByteByType) {
  const struct {
    int type;
    std::string data;
    std::vector<uint8_t> payload;
    uint8_t lengthByte;
  } table[] = {
      {0, "123", {'*', '1', '2', '3', '*'}, 5},
      // Set A: ')' before '(', 'x' at its first index, control codes from 64.
      {1, "A()x ", {'g', 33, 9, 8, 62, 0, 0}, 7},
      {4, std::string("\x01\x1F", 2), {'g', 65, 95, 0}, 4},
      {1, "^a\x7F", {'g', 0, 0, 0, 0}, 5}, // not in set A: index 0
      // Set B: lower case from 65, apostrophe at 7, no control codes.
      {2, "x", {0x68, 62, 0}, 3},
      {2, "a'z\x7F", {'h', 65, 7, 90, 95, 0}, 6},
      {2, std::string("\x01", 1), {'h', 0, 0}, 3},
      {3, "12", {'i', '1', '2', 0}, 4},
      {11, "12", {'A', '1', '2', 0, 'A'}, 5},
      {14, "AB", {2, 0, 'A', 'B'}, 0},
      {18, "ABC", {3, 'A', 'B', 'C'}, 0},
      {5, "AB", {'A', 'B'}, 2},
      {9, "AB", {'A', 'B'}, 2},
      {10, "AB", {'A', 'B'}, 2},
  };
  for (const auto& row : table) {
    SCOPED_TRACE("type " + std::to_string(row.type) + " data \"" + row.data + "\"");
    const BarcodeData built = BuildBarcodeData(row.type, row.data);
    EXPECT_EQ(built.payload, row.payload);
    EXPECT_EQ(built.lengthByte, row.lengthByte);
  }
}

TEST(BarcodePayload, LongDataCarriesItsLengthInTwoBytes) {
  const std::string data(300, '7');
  const BarcodeData built = BuildBarcodeData(14, data);
  ASSERT_EQ(built.payload.size(), 302u);
  EXPECT_EQ(built.payload[0], 300 & 0xFF);
  EXPECT_EQ(built.payload[1], 300 >> 8);
}

TEST(BarcodePayload, SupportedTypes) {
  for (int type = -2; type < 25; ++type) {
    const bool expected = (type >= 0 && type <= 5) || type == 9 || type == 10 || type == 11 || type == 14 || type == 18;
    EXPECT_EQ(IsSupportedBarcodeType(type), expected) << type;
  }
}

TEST(BarcodePayload, ParametersFromCallerValues) {
  const struct {
    int height, narrow, wide;
    int16_t tenths;
    int8_t narrowCode, wideCode;
  } table[] = {
      {100, 2, 3, 254, 4, 6},
      {0, 0, 0, 50, 1, 3},      // zero height and widths take the defaults
      {1, 128, 384, 2, 1, 3},   // twice the width is 0 in its low byte
      {10, 70, 5, 25, -116, 10}, // 140 as a signed byte
      // Heights whose tenths overflow an int are held to the int range
      // first; their low 16 bits are what the packet carries.
      {INT_MAX, 1, 1, static_cast<int16_t>(INT_MAX), 2, 2},
      {INT_MIN, 1, 1, static_cast<int16_t>(INT_MIN), 2, 2},
  };
  for (const auto& row : table) {
    const BarcodeParameters p = MakeBarcodeParameters(0, 11, 22, row.height, row.narrow, row.wide, 1);
    EXPECT_EQ(p.height, row.tenths) << row.height;
    EXPECT_EQ(p.narrowCode, row.narrowCode) << row.narrow;
    EXPECT_EQ(p.wideCode, row.wideCode) << row.wide;
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 22);
  }
}

std::array<uint8_t, 20> ExpectedParameters(uint8_t symbology, uint8_t b6, uint8_t b7, uint8_t b9, uint8_t text) {
  // x 50, y 0x0102, height 254, length byte 5.
  return {0, 50, 0, 0x02, 0x01, symbology, b6, b7, 2, b9, 6, 5, 254, 0, 60, 0, 0, text, 1, 5};
}

TEST(BarcodePayload, ParameterPacketByTypeByteForByte) {
  const struct {
    int type;
    std::array<uint8_t, 20> expected;
  } table[] = {
      // narrow 2 gives code 4, capped at 3; wide 6 gives code 12, capped at 9.
      {0, ExpectedParameters(2, 1, 3, 9, 1)},
      {1, ExpectedParameters(6, 1, 1, 9, 1)},
      {4, ExpectedParameters(6, 1, 3, 9, 1)},
      {2, ExpectedParameters(6, 1, 1, 9, 1)},
      {3, ExpectedParameters(6, 1, 1, 9, 1)},
      {11, ExpectedParameters(3, 1, 3, 9, 1)},
      {14, ExpectedParameters(11, 4, 4, 5, 1)},
      {18, ExpectedParameters(10, 1, 0, 9, 1)},
      {5, ExpectedParameters(1, 1, 3, 9, 1)},
      {9, ExpectedParameters(4, 1, 3, 9, 1)},
      {10, ExpectedParameters(5, 1, 3, 9, 1)},
  };
  for (const auto& row : table) {
    BarcodeParameters p = MakeBarcodeParameters(row.type, 50, 0x0102, 100, 2, 6, 1);
    p.dataLength = 5;
    EXPECT_EQ(BuildBarcodeParameterPayload(p), row.expected) << "type " << row.type;
  }
}

TEST(BarcodePayload, SmallBarCodesPassUnchangedAndHiddenTextIsZero) {
  BarcodeParameters p = MakeBarcodeParameters(0, 0, 0, 0, 1, 2, 0);
  p.dataLength = 5;
  const auto b = BuildBarcodeParameterPayload(p);
  EXPECT_EQ(b[7], 2); // narrow code 2, under the cap
  EXPECT_EQ(b[9], 4); // wide code 4, under the cap
  EXPECT_EQ(b[12], 50);
  EXPECT_EQ(b[13], 0);
  EXPECT_EQ(b[17], 0);
}

} // namespace
} // namespace quillory
