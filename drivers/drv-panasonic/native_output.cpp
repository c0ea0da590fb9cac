/*
 * Builds one packet at a time and sends it before the next, stopping at the first result that is
 * not PRN_OK. Text packets take their start from the link's horizontal position, which
 * SendOpenText advances by the current size code's character width and SendLineEnd resets. Logos
 * read that position without moving it, and bitmap lines leave it alone.
 */
#include "drivers/drv-panasonic/native_output.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/one_bit_copy.h"
#include "drivers/common/panasonic_link.h"
#include "drivers/common/retrying_write.h"
#include "drivers/drv-panasonic/native_packets.h"
#include "drivers/drv-panasonic/native_sizes.h"

#include <vector>

namespace quillory::panasonic {

namespace {

// Longest text one packet carries (its length field has 16 bits and counts
// the line-continues byte).
constexpr size_t kMaxPacketText = 0xFFFE;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// A packet that was never acknowledged is the printer not answering.
int Send(PanasonicLink* link, const std::vector<uint8_t>& packet) {
  // TextPacket returns an empty vector when the text and its line-continues byte overflow the
  // 16-bit length field.
  if (packet.empty()) return PRN_ERR_NO_REPLY;
  return LinkResult(LinkSend(link, packet));
}

// One text packet that leaves the line open; the position moves on even
// when the packet was not taken.
int SendOpenText(PanasonicLink* link, std::string_view text) {
  // The packet is built before the position moves, because it must carry the place where this text
  // starts.
  const int result = Send(link, TextPacket(*link, text, /*lineContinues=*/true));
  // At size code 2 a character is 12 dots, so 10 characters move the position by 120, and 32 reach
  // 384 and wrap it to 0.
  const long advanced = link->horizontalPosition + static_cast<long>(text.size()) * CharacterWidth(link->sizeCode);
  link->horizontalPosition = advanced >= kLineDots ? 0 : static_cast<int16_t>(advanced);
  return result;
}

// The position is cleared first, so the closing packet already carries 0.
int SendLineEnd(PanasonicLink* link) {
  link->horizontalPosition = 0;
  return Send(link, TextPacket(*link, {}, /*lineContinues=*/false));
}

} // namespace

// Each round handles at most one break: "A\r\nB" sends "A" open, an empty line end, then "B" open.
int PrintText(PanasonicLink* link, std::string_view text) {
  for (;;) {
    size_t lineBreak = std::string_view::npos;
    if (!text.empty() && IsLineBreak(text[0]))
      lineBreak = 0;
    else if (text.size() > 1 && IsLineBreak(text[1]))
      lineBreak = 1;
    if (lineBreak == std::string_view::npos) {
      // Text too long for one packet goes out in pieces.
      while (text.size() > kMaxPacketText) {
        if (int result = SendOpenText(link, text.substr(0, kMaxPacketText)); result != PRN_OK) return result;
        text.remove_prefix(kMaxPacketText);
      }
      return SendOpenText(link, text);
    }
    if (lineBreak == 1)
      if (int result = SendOpenText(link, text.substr(0, 1)); result != PRN_OK) return result;
    const int result = SendLineEnd(link);
    text.remove_prefix(lineBreak);
    text.remove_prefix(text.starts_with("\r\n") ? 2 : 1);
    // Stopping on empty text keeps a trailing break from being followed by an empty open packet.
    if (result != PRN_OK || text.empty()) return result;
  }
}

int PrintBitmap(PanasonicLink* link, QyBitmap bitmap) {
  QyBitmapInfo info{};
  if (!bitmap || qyGetBitmapInfo(bitmap, &info) != 0) return PRN_ERR_FAILED;
  // A 768 by 1000 bitmap gives 500 lines. The fraction is dropped, so a very wide, low bitmap can
  // come to 0 lines and send nothing.
  const int lines = info.width > kLineDots ? static_cast<int>((static_cast<double>(kLineDots) / info.width) * info.height)
                                           : info.height;
  if (lines < 1) return PRN_OK;
  OwnedBitmap image = OneBitCopy(bitmap, kLineDots, lines);
  if (!image) return PRN_ERR_FAILED;
  int result = PRN_OK;
  for (int i = 0; i < lines; ++i) {
    const std::span<const uint8_t, kLineBytes> dots(qyBitmapRow(image.get(), i), kLineBytes);
    const bool last = i == lines - 1;
    // The last line goes out even when blank, since it carries the end mark.
    if (!last && IsBlankLine(dots)) continue;
    const auto index = static_cast<uint16_t>((i & 0x7FFF) | (last ? kLastLine : 0));
    result = Send(link, BitmapLinePacket(*link, index, dots));
    if (result != PRN_OK) break;
  }
  return result;
}

int PrintLogo(PanasonicLink* link, uint8_t logoNumber) { return Send(link, LogoPacket(*link, logoNumber)); }

} // namespace quillory::panasonic
