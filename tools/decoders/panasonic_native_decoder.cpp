/*
 * Draws a stream of the printer's own text, bitmap, logo and barcode commands onto a paper roll.
 * NativeReader parses the packets, and Run sends each usable one to its handler. The handlers
 * share feed_, which gives the vertical position, and cursor_, which places characters. Bitmaps,
 * logos and barcodes close the current text line before they use that position. An open bitmap and
 * pending barcode parameters carry over from one packet to the next, so Run settles both before it
 * finishes the roll.
 */
#include "tools/decoders/panasonic_native_decoder.h"

#include "tools/decoders/barcode_drawing.h"
#include "tools/decoders/cell_text.h"
#include "tools/decoders/paper_feed.h"

#include <algorithm>

namespace quillory::decode {
namespace {

constexpr int kResolution = 203;
constexpr int kLineBytes = kPanasonicLineDots / 8;
constexpr std::size_t kBitmapPayload = 2 + kLineBytes;
constexpr std::size_t kRasterPayload = 2 + 20 * kLineBytes;
constexpr std::size_t kLogoPayload = 6;
constexpr std::size_t kTextHeader = 20;  // "A", the attribute block, "B" and the length
constexpr int kCellUnit = 6;             // dots per width or height code
constexpr int kLogoBoxWidth = 160;
constexpr int kLogoBoxHeight = 48;

unsigned Le16(std::string_view s, std::size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<unsigned>(static_cast<uint8_t>(s[at + 1])) << 8);
}

class NativeReader {
public:
  NativeReader(std::string_view s, PageSink sink)
      : streamSize_(s.size()), feed_(&result_, kPanasonicLineDots, kResolution),
        cursor_(feed_, cells_, kPanasonicLineDots) {
    result_.pageSink = std::move(sink);
    result_.packets = ParsePanasonicPackets(s);
    if (!result_.packets.ok()) result_.Fail(result_.packets.errorOffset, result_.packets.error);
  }

  PanasonicNativeDecodeResult Run() {
    for (const PanasonicPacket& packet : result_.packets.packets) {
      if (packet.resend || !packet.crcOk) continue;
      // The lines of a bitmap come in consecutive PD packets, so another command means it was cut
      // short. It is closed at the deepest line seen, before the new command uses the paper
      // position.
      if (packet.command != "PD" && bitmapOpen_) {
        result_.Fail(packet.offset, "bitmap ends without a line marked last");
        EndBitmap(bitmapLast_);
      }
      if (packet.command == "PU") {
        Text(packet);
      } else if (packet.command == "PD") {
        BitmapLine(packet);
      } else if (packet.command == "PG") {
        Logo(packet);
      } else if (packet.command == "PB") {
        // The newer parameters replace the unused ones, so later data is paired with the packet
        // nearest to it.
        if (!parameters_.empty()) result_.Fail(packet.offset, "barcode parameters without their data");
        parameters_ = packet.payload;
      } else if (packet.command == "PT") {
        Barcode(packet);
      } else {
        result_.Fail(packet.offset, "unknown packet " + packet.command);
      }
    }
    const std::size_t end = result_.packets.packets.empty() ? 0 : result_.packets.packets.back().offset;
    if (bitmapOpen_) {
      result_.Fail(end, "stream ends inside a bitmap");
      EndBitmap(bitmapLast_);
    }
    if (!parameters_.empty()) result_.Fail(end, "stream ends after barcode parameters without their data");
    // Text still on the current line has to be closed before the roll is finished.
    cursor_.CloseLine(0, end);
    feed_.Finish(streamSize_);  // the roll ends with the stream
    return std::move(result_);
  }

private:
  void Text(const PanasonicPacket& packet) {
    PanasonicText text;
    std::string problem;
    if (!ParsePanasonicText(packet.payload, &text, &problem)) {
      result_.Fail(packet.offset, problem);
      return;
    }
    // A code outside the range is reported and then clamped, so the text is still drawn: 9 is
    // treated as 8, giving 48 dots, and 0 as 1, giving 6.
    auto code = [&](int value, const char* what) {
      if (value >= 1 && value <= 8) return value;
      result_.Fail(packet.offset, std::string(what) + " code " + std::to_string(value) + " outside 1 to 8");
      return std::clamp(value, 1, 8);
    };
    const int width = code(text.widthCode, "width") * kCellUnit;
    const int height = code(text.heightCode, "height") * kCellUnit;
    cursor_.SetX(PanasonicTenthsToDots(text.xTenths));
    for (char16_t c : CellText::FromPrinterText(text.text)) {
      if (c == u'\r') {
        cursor_.CarriageReturn();
      } else if (c == u'\n') {
        // A newline also returns to the start of the line, so the printer text needs no separate
        // '\r'.
        cursor_.CarriageReturn();
        cursor_.LineFeed(height, packet.offset);
      } else {
        cursor_.Put(c, width, height, {}, packet.offset);
      }
    }
    // A packet ends its line unless its text closed with the 0x0C byte that ParsePanasonicText
    // removes.
    if (!text.lineContinues) {
      cursor_.CarriageReturn();
      cursor_.LineFeed(height, packet.offset);
    }
    result_.texts.push_back(std::move(text));
  }

  void BitmapLine(const PanasonicPacket& packet) {
    // A full 20-line raster packet uses the same PD command, and only its size tells it from a
    // single bitmap line.
    if (packet.payload.size() == kRasterPayload) {
      result_.Fail(packet.offset, "raster line packet among the printer's own commands");
      return;
    }
    if (packet.payload.size() != kBitmapPayload) {
      result_.Fail(packet.offset, "bitmap line packet with " + std::to_string(packet.payload.size()) +
                                      " payload bytes instead of " + std::to_string(kBitmapPayload));
      return;
    }
    // Line indexes count from the paper position at the bitmap's first packet, so the top is fixed
    // once and kept for the lines that follow.
    if (!bitmapOpen_) {
      cursor_.CloseLine(0, packet.offset);
      bitmapTop_ = feed_.y();
      bitmapOpen_ = true;
    }
    const unsigned field = Le16(packet.payload, 0);
    // With the top at 500, a field of 0x8003 paints row 503 and ends the bitmap there.
    const int line = bitmapTop_ + static_cast<int>(field & 0x7FFF);
    bitmapLast_ = std::max(bitmapLast_, line);
    // The row is touched only when Reach succeeds; it asks for line + 1 because a row index needs
    // a height one larger.
    if (feed_.Reach(line + 1, packet.offset)) {
      uint8_t* row = feed_.page().Row(line);
      for (int i = 0; i < kLineBytes; ++i) row[i] |= static_cast<uint8_t>(packet.payload[2 + i]);
    }
    if (field & 0x8000) EndBitmap(line);
  }

  // Moves the paper to just below the bitmap: from position 500 with a last line of 503, it feeds
  // 4. Clearing bitmapLast_ lets the next bitmap find its own deepest line.
  void EndBitmap(int lastLine) {
    feed_.Feed(lastLine + 1 - feed_.y(), 0);
    bitmapOpen_ = false;
    bitmapLast_ = 0;
  }

  void Logo(const PanasonicPacket& packet) {
    if (packet.payload.size() != kLogoPayload) {
      result_.Fail(packet.offset, "logo packet with " + std::to_string(packet.payload.size()) + " payload bytes");
      return;
    }
    const int number = static_cast<uint8_t>(packet.payload[5]);
    result_.logos.push_back(number);
    cursor_.CloseLine(0, packet.offset);
    // The logo's picture is not in the stream, only its number, so a labelled box stands in for
    // it.
    const std::string label = "LOGO " + std::to_string(number);
    feed_.LabelledBox(PanasonicTenthsToDots(static_cast<int>(Le16(packet.payload, 1))), kLogoBoxWidth, kLogoBoxHeight,
                      std::u16string(label.begin(), label.end()), cells_, packet.offset);
  }

  void Barcode(const PanasonicPacket& packet) {
    if (parameters_.empty()) {
      result_.Fail(packet.offset, "barcode data without its parameters");
      return;
    }
    PanasonicBarcode barcode;
    std::string problem;
    const bool decoded = DecodePanasonicBarcode(parameters_, packet.payload, &barcode, &problem);
    // Cleared whether or not decoding worked, so one set of parameters serves a single data
    // packet.
    parameters_.clear();
    if (!decoded) {
      result_.Fail(packet.offset, problem);
      return;
    }
    cursor_.CloseLine(0, packet.offset);
    const int top = feed_.y() + PanasonicTenthsToDots(barcode.y);
    // Here line is the top of the symbol on the roll, with the sent y offset already added.
    barcode.line = top;

    BarcodeDrawing drawing;
    drawing.symbology = SymbologyForBarcodeType(barcode.type);
    // DecodePanasonicBarcode strips both letters from type 11, so they are put back for drawing.
    drawing.data = barcode.type == 11 ? "A" + barcode.text + "A" : barcode.text;  // Codabar's start and stop
    // Type 18 sends a narrow code of 0, which the clamp turns into one dot.
    drawing.moduleDots = std::clamp(barcode.narrowCode, 1, 8);
    drawing.barHeightDots = PanasonicTenthsToDots(barcode.height);
    drawing.showText = barcode.textVisible;
    PageImage symbol;
    if (DrawBarcode(drawing, &symbol, &problem)) {
      if (feed_.Reach(top + symbol.height, packet.offset))
        feed_.Paste(symbol, PanasonicTenthsToDots(barcode.x), top);
      feed_.Feed(top + symbol.height - feed_.y(), packet.offset);
    } else {
      // A symbol that cannot be drawn is noted as a command, not as an error, and a box with up to
      // 12 bytes of its data takes its place.
      result_.AddCommand(packet.offset, static_cast<int>(result_.pageCount), problem);
      feed_.Feed(top - feed_.y(), packet.offset);
      feed_.LabelledBox(PanasonicTenthsToDots(barcode.x), kLogoBoxWidth,
                        std::max(drawing.barHeightDots, kLogoBoxHeight), CellText::FromPrinterText(barcode.text.substr(0, 12)),
                        cells_, packet.offset);
    }
    result_.barcodes.push_back(std::move(barcode));
  }

  std::size_t streamSize_;
  // Members are built in the order declared: feed_ takes the address of result_, and cursor_ is
  // built from feed_ and cells_, so these must come first.
  PanasonicNativeDecodeResult result_;
  CellText cells_;
  PaperFeed feed_;
  TextCursor cursor_;
  bool bitmapOpen_ = false;
  int bitmapTop_ = 0;
  int bitmapLast_ = 0;
  std::string parameters_;
};

}  // namespace

// Eight dots to the millimetre, rounded to the nearest: 3 tenths are 2.4 dots and give 2, while 2
// tenths are 1.6 dots and also give 2. The 16-bit values sent stay well within a 32-bit long.
int PanasonicTenthsToDots(int tenths) { return static_cast<int>((static_cast<long>(tenths) * 1000 + 625) / 1250); }

bool ParsePanasonicText(std::string_view payload, PanasonicText* out, std::string* problem) {
  if (payload.size() < kTextHeader || payload[0] != 'A' || payload[17] != 'B') {
    *problem = "text packet without its \"A\" attribute block and \"B\" length";
    return false;
  }
  // The length counts the text bytes including a closing 0x0C, so it is compared before that byte
  // is removed.
  const std::size_t length = Le16(payload, 18);
  if (payload.size() != kTextHeader + length) {
    *problem = "text packet length " + std::to_string(length) + " does not match its " +
               std::to_string(payload.size() - kTextHeader) + " text bytes";
    return false;
  }
  const std::string_view attributes = payload.substr(1, 16);
  // Offsets are relative to the attribute block, so x is in payload bytes 4 and 5 and the size
  // codes are in bytes 8 and 9.
  out->xTenths = static_cast<int>(Le16(attributes, 3));
  out->widthCode = static_cast<uint8_t>(attributes[7]);
  out->heightCode = static_cast<uint8_t>(attributes[8]);
  std::string_view text = payload.substr(kTextHeader);
  out->lineContinues = !text.empty() && text.back() == 0x0C;
  if (out->lineContinues) text.remove_suffix(1);
  out->text = std::string(text);
  return true;
}

PanasonicNativeDecodeResult DecodePanasonicNative(std::string_view stream, PageSink sink) {
  return NativeReader(stream, std::move(sink)).Run();
}

// PB and PT packets occur in both kinds of stream and so decide nothing; a PD packet counts only
// when it has the size of a single line.
bool IsPanasonicNativeStream(std::string_view stream) {
  const PanasonicPacketList list = ParsePanasonicPackets(stream);
  return std::any_of(list.packets.begin(), list.packets.end(), [](const PanasonicPacket& p) {
    return p.command == "PU" || p.command == "PG" || (p.command == "PD" && p.payload.size() == kBitmapPayload);
  });
}

}  // namespace quillory::decode
