#pragma once
// The Paxar HandiPrint 6017's commands as the driver sends them: the five
// built-in fonts, bitmap rows, the stored logo and barcodes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillory::paxar {

inline constexpr int kResolution = 203;
inline constexpr int kPageWidth = 568;
inline constexpr int kPageHeight = 32000;
inline constexpr int kCharacterHeight = 21;
// Dots a bitmap row command carries (72 bytes).
inline constexpr int kRowBytes = 72;

inline constexpr std::string_view kCancel = "\x18";
inline constexpr std::string_view kSetUp = "\x1BP#";
inline constexpr std::string_view kLogo = "\x1BLg0";

// Font codes 1 to 5 and their character widths in dots.
int FontCodeForPoints(int pointSize);
int FontCodeForNativeSize(int nativeSize, bool bold);
// Codes 2 and 4 are the bold forms of 3 and 5; code 1 has none (returned
// unchanged).
int FontCodeWithBold(int code, bool bold);
int CharacterWidth(int code);
// ESC "k" and the code as one decimal digit.
std::string FontCommand(int code);

// One bitmap row: ESC "V" 01 00 and the first 72 bytes of the row, padded
// with zero bytes.
std::string RowCommand(std::span<const uint8_t> row);

// The symbology digit for a barcode type; 0 for a type the printer lacks.
char BarcodeDigit(int type);
// The bar height in dots for a height argument: height x 2.032 truncated,
// at least 20 and at most 255 (one byte).
int BarHeight(int height);
// ESC, "Z" (text under the bars) or "z", the digit, the number of data
// characters and the bar height.
std::string BarcodeHeader(bool textVisible, char digit, size_t dataLength, int barHeight);

} // namespace quillory::paxar
