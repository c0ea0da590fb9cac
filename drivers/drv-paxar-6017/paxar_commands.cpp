/*
 * Translates sizes, bitmap rows and barcode settings into the byte strings the printer expects,
 * without sending anything or keeping state.
 */
#include "drivers/drv-paxar-6017/paxar_commands.h"

#include <algorithm>

namespace quillory::paxar {

int FontCodeForPoints(int pointSize) {
  // Sizes outside 0 to 18 get code 1, the widest font.
  if (pointSize < 0 || pointSize > 18) return 1;
  return pointSize >= 12 ? 3 : 5;
}

// Below 16 the bold flag has no effect; size 20 gives code 2 when bold and 3 otherwise.
int FontCodeForNativeSize(int nativeSize, bool bold) {
  if (nativeSize < 16) return 1;
  if (nativeSize <= 21) return bold ? 2 : 3;
  return bold ? 4 : 5;
}

int FontCodeWithBold(int code, bool bold) {
  if (code == 2 || code == 3) return bold ? 2 : 3;
  if (code == 4 || code == 5) return bold ? 4 : 5;
  return code;
}

int CharacterWidth(int code) {
  switch (code) {
  case 1: return 16;
  case 2: return 12;
  case 3: return 10;
  case 4: return 9;
  default: return 8;
  }
}

std::string FontCommand(int code) { return std::string("\x1Bk") + static_cast<char>('0' + code); }

std::string RowCommand(std::span<const uint8_t> row) {
  // The explicit length keeps the final zero byte, where a plain C string would end.
  std::string command("\x1BV\x01\x00", 4);
  const size_t taken = std::min<size_t>(row.size(), kRowBytes);
  command.append(reinterpret_cast<const char*>(row.data()), taken);
  // A 50-byte row gets 22 zero bytes, so the command length never varies.
  command.append(kRowBytes - taken, '\0');
  return command;
}

char BarcodeDigit(int type) {
  switch (type) {
  case 0: return '1';
  case 1: case 2: case 3: case 4: case 6: return '2';
  case 5: return '3';
  case 7: case 8: case 9: case 10: return '4';
  case 11: return '5';
  // This is the zero byte, not the character '0', so callers can test it as false.
  default: return 0;
  }
}

// A height of 50 gives 101.6 and so 101 dots; 9 is raised to 20.
int BarHeight(int height) {
  const double dots = height * 8.0 * 0.254;
  if (dots < 20.0) return 20;
  // The command carries one byte: taller bars print as tall as it allows.
  if (dots >= 255.0) return 255;
  return static_cast<int>(dots);
}

// The length is cut to its low byte, so callers must refuse data over 255 bytes first.
std::string BarcodeHeader(bool textVisible, char digit, size_t dataLength, int barHeight) {
  return {'\x1B', textVisible ? 'Z' : 'z', digit, static_cast<char>(dataLength & 0xFF),
          static_cast<char>(barHeight & 0xFF)};
}

} // namespace quillory::paxar
