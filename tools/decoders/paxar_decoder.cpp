/*
 * Prints labels command by command through the shared text reader, whose hooks PaxarReader
 * overrides for the font, for CAN and for what follows an ESC. Escape and its helpers check that a
 * command's bytes are there before reading them and moving pos_ past them. Dot rows, logos and
 * barcodes close the open text line first, then print at the feed's current row and move the paper
 * on. They share one cursor, one feed and one result with the text.
 */
#include "tools/decoders/paxar_decoder.h"

#include "tools/decoders/barcode_drawing.h"
#include "tools/decoders/text_stream_reader.h"

#include <zint.h>

#include <algorithm>

namespace quillory::decode {
namespace {

constexpr int kResolution = 203;
constexpr int kRowBytes = kPaxarDotsPerRow / 8;
// Width of the narrowest bar: the command does not say; the printer's default.
constexpr int kModuleDots = 2;

// Takes codes 1 to 5 alone; Escape turns away other digits before font_ is set, which keeps the
// index inside the table.
int FontWidth(int code) {
  constexpr int kWidths[] = {16, 12, 10, 9, 8};
  return kWidths[code - 1];
}

// The symbology of a UPC/EAN barcode, told by the data's length.
int RetailSymbology(std::size_t length) {
  // Eleven digits are a UPC-A without its check digit and twelve are one with it, so twelve digits
  // are not tried as an EAN-13 short of its check digit. Lengths such as 8 and 13 are left to
  // EANX.
  if (length == 11 || length == 12) return BARCODE_UPCA;
  if (length == 6 || length == 7) return BARCODE_UPCE;
  return BARCODE_EANX;
}

int SymbologyForDigit(char digit, std::size_t length) {
  switch (digit) {
    case '1': return BARCODE_CODE39;
    case '2': return BARCODE_CODE128;
    case '3': return BARCODE_C25INTER;
    case '4': return RetailSymbology(length);
    case '5': return BARCODE_CODABAR;
    default: return 0;
  }
}

class PaxarReader : TextStreamReader {
public:
  PaxarReader(std::string_view s, PageSink sink)
      : TextStreamReader(s, &decoded_, std::move(sink), kPaxarDotsPerRow, kResolution, kPaxarLineDots,
                         kPaxarLineHeight) {}

  PaxarDecodeResult Run() {
    ReadAll();
    return std::move(decoded_);
  }

private:
  int CellWidth() const override { return FontWidth(font_); }
  // Fonts 2 and 4 are the bold forms of 3 and 5.
  CellStyle Style() const override { return {font_ == 2 || font_ == 4, false, false}; }

  bool Control(uint8_t byte, std::size_t at) override {
    if (byte != 0x18) return false;
    Command(at, "CAN");
    return true;
  }

  void Escape(std::size_t at) override {
    if (!Need(1, at, "a command")) return;
    const char command = s_[pos_++];
    // A break leads to the unknown-command failure at the end; a return means that the command has
    // been dealt with.
    switch (command) {
      case 'P':
        if (!Need(1, at, "ESC P") || s_[pos_] != '#') break;
        ++pos_;
        Command(at, "ESCP#");
        return;
      case 'k': {
        if (!Need(1, at, "a font command")) return;
        const char digit = s_[pos_++];
        if (digit < '1' || digit > '5') {
          result_->Fail(at, std::string("font ") + digit + " the printer does not have");
          return;
        }
        font_ = digit - '0';
        Command(at, std::string("ESCk") + digit);
        return;
      }
      case 'V': Row(at); return;
      case 'L':
        if (!Need(2, at, "a logo command") || s_[pos_] != 'g') break;
        Logo(at, s_[pos_ + 1]);
        pos_ += 2;
        return;
      case 'Z': case 'z': Barcode(at, command == 'Z'); return;
      default: break;
    }
    result_->Fail(at, "unknown command ESC " + HexByte(static_cast<uint8_t>(command)));
  }

  void Row(std::size_t at) {
    if (!Need(2 + kRowBytes, at, "a dot row")) return;
    if (s_[pos_] != 0x01 || s_[pos_ + 1] != 0x00) {
      result_->Fail(at, "dot row command with parameters other than 01 00");
      pos_ += 2;
      return;
    }
    // An open text line is fed first, so that the dots start below the characters rather than
    // across them.
    cursor_.CloseLine(kPaxarLineHeight, at);
    const auto* bytes = reinterpret_cast<const uint8_t*>(s_.data() + pos_ + 2);
    feed_.Row({bytes, static_cast<std::size_t>(kRowBytes)}, at);
    pos_ += 2 + kRowBytes;
  }

  void Logo(std::size_t at, char number) {
    cursor_.CloseLine(kPaxarLineHeight, at);
    Command(at, std::string("ESCLg") + number);
    std::u16string label = u"LOGO ";
    label.push_back(static_cast<char16_t>(static_cast<uint8_t>(number)));
    feed_.LabelledBox(0, kLogoBoxWidth, kLogoBoxHeight, label, cells_, at);
  }

  void Barcode(std::size_t at, bool textVisible) {
    if (!Need(3, at, "a barcode command")) return;
    PaxarBarcode barcode;
    barcode.digit = s_[pos_];
    barcode.textVisible = textVisible;
    const auto length = static_cast<uint8_t>(s_[pos_ + 1]);
    barcode.barHeight = static_cast<uint8_t>(s_[pos_ + 2]);
    pos_ += 3;
    if (!Need(length, at, "barcode data")) return;
    barcode.data = std::string(s_.substr(pos_, length));
    pos_ += length;
    // This has to come before feed_.y() is read: closing a text line moves the paper, and top must
    // name the row where the symbol starts.
    cursor_.CloseLine(kPaxarLineHeight, at);
    barcode.page = static_cast<int>(result_->pageCount);
    barcode.top = feed_.y();

    BarcodeDrawing drawing;
    drawing.symbology = SymbologyForDigit(barcode.digit, barcode.data.size());
    drawing.data = barcode.data;
    drawing.moduleDots = kModuleDots;
    drawing.barHeightDots = barcode.barHeight;
    drawing.showText = textVisible;
    if (drawing.symbology == 0) {
      result_->Fail(at, std::string("barcode symbology ") + HexByte(static_cast<uint8_t>(barcode.digit)) +
                           " the printer does not have");
    }
    PageImage symbol;
    std::string problem;
    // A digit without a symbology has already failed above, while data that DrawBarcode refuses is
    // noted as a command. Both end in a box at least 29 dots high, even for a bar height of 10,
    // which leaves 21 dots for the label's characters.
    if (drawing.symbology != 0 && DrawBarcode(drawing, &symbol, &problem)) {
      if (feed_.Reach(feed_.y() + symbol.height, at)) feed_.Paste(symbol, 0, feed_.y());
      feed_.Feed(symbol.height, at);
    } else {
      if (!problem.empty()) Command(at, problem);
      // What the printer cannot encode still takes its place on the label.
      feed_.LabelledBox(0, kLogoBoxWidth, std::max(barcode.barHeight, kPaxarLineHeight + 8),
                        CellText::FromPrinterText(barcode.data.substr(0, 12)), cells_, at);
    }
    decoded_.barcodes.push_back(std::move(barcode));
  }

  PaxarDecodeResult decoded_;
  // In force until the first font command. The choice carries over to later labels, since nothing
  // else sets it.
  int font_ = 3;
};

}  // namespace

PaxarDecodeResult DecodePaxar(std::string_view stream, PageSink sink) {
  return PaxarReader(stream, std::move(sink)).Run();
}

}  // namespace quillory::decode
