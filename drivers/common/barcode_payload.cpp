/*
 * Builds the two byte blocks that describe a barcode: its data, framed as the type demands, and a
 * fixed 20-byte parameter block. The type number steers both, so the same one must go to
 * MakeBarcodeParameters and BuildBarcodeData. MakeBarcodeParameters does not fill in dataLength,
 * which BuildBarcodeParameterPayload copies into its last byte, so it has to be set in between.
 */
#include "drivers/common/barcode_payload.h"

#include "drivers/common/panasonic_packet.h"

#include <algorithm>
#include <climits>

namespace quillory {

namespace {

// Indexes 0-63 are shared by both tables: space to '\'' , then ')' before
// '(' , then '*' to ']', then two unused entries holding 'x'.
constexpr std::array<uint8_t, 104> MakeSet(bool setB) {
  // A character's position in the table is the value sent for it, so the order of the entries
  // matters, not just which ones are present.
  std::array<uint8_t, 104> table{};
  for (int i = 0; i < 8; ++i) table[i] = static_cast<uint8_t>(32 + i);
  table[8] = 41;
  table[9] = 40;
  for (int i = 10; i < 62; ++i) table[i] = static_cast<uint8_t>(42 + (i - 10));
  table[62] = 'x';
  table[63] = 'x';
  if (setB) {
    table[64] = 39;
    // Set B runs from 'a' at index 65 to 127 at index 95; set A instead holds the control
    // characters 0 to 31 at 64 to 95.
    for (int i = 65; i < 96; ++i) table[i] = static_cast<uint8_t>(97 + (i - 65));
  } else {
    for (int i = 64; i < 96; ++i) table[i] = static_cast<uint8_t>(i - 64);
  }
  for (int i = 96; i < 103; ++i) table[i] = 'x';
  table[103] = 0;
  return table;
}

// The first match wins, so 'A' (65) gives 33 in either table. A character that is in neither place
// gives 0, the same value as a space.
uint8_t IndexIn(const std::array<uint8_t, 104>& table, char c) {
  const auto found = std::find(table.begin(), table.end(), static_cast<uint8_t>(c));
  return found == table.end() ? 0 : static_cast<uint8_t>(found - table.begin());
}

uint8_t SymbologyCode(int type) {
  switch (type) {
  case 0: return 2;
  case 1: case 2: case 3: case 4: return 6;
  case 9: return 4;
  case 10: return 5;
  case 11: return 3;
  case 14: return 11;
  case 18: return 10;
  // Type 5 shares this code with types that are not supported.
  default: return 1;
  }
}

} // namespace

// Built from constant expressions, so both tables are ready before any code that runs during
// start-up.
const std::array<uint8_t, 104> BarcodeSetA = MakeSet(false);
const std::array<uint8_t, 104> BarcodeSetB = MakeSet(true);

// The builders below do not refuse other types but fall through to their defaults, so this is the
// place to ask first.
bool IsSupportedBarcodeType(int type) {
  return (type >= 0 && type <= 5) || type == 9 || type == 10 || type == 11 || type == 14 || type == 18;
}

BarcodeParameters MakeBarcodeParameters(int type, int16_t x, int16_t y, int height, int narrow, int wide,
                                        int textVisible) {
  BarcodeParameters p;
  p.type = type;
  p.x = x;
  p.y = y;
  // A height from the caller can be any int; its product with 2.54 is held
  // to the int range before it is truncated, since converting a double
  // outside that range to int is undefined.
  const double product = std::clamp(height * 2.54, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
  const int tenths = static_cast<int>(product);
  // A height of 20 gives 50.8, truncated to 50; a height of 0 gets 50 as its default.
  p.height = static_cast<int16_t>(tenths == 0 ? 50 : tenths);
  // Doubling as unsigned avoids signed overflow, and only the low byte is kept. A width of 2
  // becomes 4; a result of 0 is replaced by 1 for narrow and 3 for wide.
  const auto narrowCode = static_cast<uint8_t>(static_cast<unsigned>(narrow) * 2u);
  const auto wideCode = static_cast<uint8_t>(static_cast<unsigned>(wide) * 2u);
  p.narrowCode = static_cast<int8_t>(narrowCode == 0 ? 1 : narrowCode);
  p.wideCode = static_cast<int8_t>(wideCode == 0 ? 3 : wideCode);
  p.textVisible = textVisible;
  return p;
}

BarcodeData BuildBarcodeData(int type, std::string_view data) {
  BarcodeData out;
  const size_t length = data.size();
  auto& payload = out.payload;
  switch (type) {
  case 0:
    payload.push_back('*');
    payload.insert(payload.end(), data.begin(), data.end());
    payload.push_back('*');
    // The length counts the framing bytes too: two characters between asterisks make 4.
    out.lengthByte = static_cast<uint8_t>(length + 2);
    break;
  case 1:
  case 4:
  case 2: {
    const bool setB = type == 2;
    payload.push_back(setB ? 'h' : 'g');
    // Table positions go out here, not characters: "A1" as type 2 becomes 'h', 33, 17, 0, with a
    // length of 4.
    for (char c : data) payload.push_back(IndexIn(setB ? BarcodeSetB : BarcodeSetA, c));
    payload.push_back(0);
    out.lengthByte = static_cast<uint8_t>(length + 2);
    break;
  }
  case 3:
    payload.push_back('i');
    payload.insert(payload.end(), data.begin(), data.end());
    payload.push_back(0);
    out.lengthByte = static_cast<uint8_t>(length + 2);
    break;
  case 11:
    payload.push_back('A');
    payload.insert(payload.end(), data.begin(), data.end());
    payload.push_back(0);
    payload.push_back('A');
    out.lengthByte = static_cast<uint8_t>(length + 3);
    break;
  case 14:
    // PutLe16 writes in place, so its two bytes must exist before the data is appended. The count
    // travels inside the payload, which is why lengthByte stays 0.
    payload.resize(2);
    PutLe16(payload.data(), static_cast<uint16_t>(length));
    payload.insert(payload.end(), data.begin(), data.end());
    out.lengthByte = 0;
    break;
  case 18:
    payload.push_back(static_cast<uint8_t>(length));
    payload.insert(payload.end(), data.begin(), data.end());
    out.lengthByte = 0;
    break;
  default: // 5, 9, 10: the data as it is
    payload.assign(data.begin(), data.end());
    out.lengthByte = static_cast<uint8_t>(length);
    break;
  }
  return out;
}

std::array<uint8_t, 20> BuildBarcodeParameterPayload(const BarcodeParameters& p) {
  std::array<uint8_t, 20> b{};
  const int type = p.type;
  b[0] = 0;
  PutLe16(&b[1], static_cast<uint16_t>(p.x));
  PutLe16(&b[3], static_cast<uint16_t>(p.y));
  b[5] = SymbologyCode(type);
  b[6] = type == 14 ? 4 : 1;
  switch (type) {
  case 0: case 4: case 5: case 9: case 10: case 11:
    // Capped at 3: a narrow width of 1 was doubled to 2 and passes, while 2 became 4 and is cut to
    // 3.
    b[7] = static_cast<uint8_t>(std::min<int8_t>(p.narrowCode, 3));
    break;
  case 14: b[7] = 4; break;
  case 18: b[7] = 0; break;
  default: b[7] = 1; break; // 1, 2, 3 and anything else
  }
  b[8] = 2;
  // The wide code is capped at 9 in the same way, so a width of 5, doubled to 10, goes out as 9.
  // Type 14 ignores the caller's widths altogether.
  b[9] = type == 14 ? 5 : static_cast<uint8_t>(std::min<int8_t>(p.wideCode, 9));
  b[10] = 6;
  b[11] = 5;
  PutLe16(&b[12], static_cast<uint16_t>(p.height));
  PutLe16(&b[14], 60);
  b[16] = 0;
  b[17] = p.textVisible ? 1 : 0;
  b[18] = 1;
  b[19] = p.dataLength;
  return b;
}

} // namespace quillory
