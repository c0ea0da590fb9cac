/*
 * Decodes a text stream by supplying the printer's own parts to a general text reader: cell width,
 * character style, the tab and the escape commands. The print mode byte is the state they share:
 * Escape sets it, and CellWidth and Style work from its current value. Widths and heights are in
 * preview dots, which are printer dots times kScale.
 */
#include "tools/decoders/oneil_8i_decoder.h"

#include "tools/decoders/text_stream_reader.h"

namespace quillory::decode {
namespace {

constexpr int kScale = kOneil8iScale;
constexpr int kResolution = 60;
constexpr int kTabCells = 8;
// The longest ESC "{...}" command taken as one.
constexpr std::size_t kMaxBraced = 16;

class Oneil8iReader : TextStreamReader {
public:
  Oneil8iReader(std::string_view s, PageSink sink)
      : TextStreamReader(s, &decoded_, std::move(sink), kOneil8iLineDots * kScale, kResolution * kScale,
                         kOneil8iLineDots * kScale, kOneil8iLineHeight * kScale) {}

  DecodeResult Run() {
    ReadAll();
    return std::move(decoded_);
  }

private:
  // The cell the print mode selects.
  int CellWidth() const override {
    const bool elite = mode_ & 0x01;
    // Mode 0x21 (Elite, double width) gives 5 * 2 = 10 printer dots, or 30 preview dots.
    int width = (mode_ & 0x04) ? (elite ? 3 : 4) : (elite ? 5 : 6);
    if (mode_ & 0x20) width *= 2;
    return width * kScale;
  }

  CellStyle Style() const override { return {(mode_ & 0x08) != 0, (mode_ & 0x40) != 0, (mode_ & 0x80) != 0}; }

  bool Control(uint8_t byte, std::size_t) override {
    if (byte != '\t') return false;
    const int tab = CellWidth() * kTabCells;
    // Pica stops lie 144 preview dots apart: x = 150 moves to 288, and so does x = 144, since a
    // tab already on a stop goes to the next one.
    cursor_.SetX((cursor_.x() / tab + 1) * tab);
    return true;
  }

  void Escape(std::size_t at) override {
    if (!Need(1, at, "an ESC command")) return;
    const char command = s_[pos_++];
    switch (command) {
      case '@':
        mode_ = 0;
        Command(at, "ESC@");
        return;
      case 'O': Command(at, "ESCO"); return;
      case '!':
        if (!Need(1, at, "a print mode command")) return;
        // The whole byte is replaced, so a style whose bit is not sent again ends here.
        mode_ = static_cast<uint8_t>(s_[pos_++]);
        Command(at, "ESC!" + HexByte(mode_));
        return;
      case '{': {
        const std::size_t close = s_.find('}', pos_);
        // The search can run far ahead into later text, so a brace more than kMaxBraced characters
        // away does not count as this command's own.
        if (close == std::string_view::npos || close - pos_ > kMaxBraced) {
          result_->Fail(at, "ESC { without its closing brace");
          return;
        }
        Command(at, "{" + std::string(s_.substr(pos_, close - pos_)) + "}");
        pos_ = close + 1;
        return;
      }
      default:
        result_->Fail(at, "unknown command ESC " + HexByte(static_cast<uint8_t>(command)));
    }
  }

  DecodeResult decoded_;
  uint8_t mode_ = 0;
};

}  // namespace

DecodeResult DecodeOneil8i(std::string_view stream, PageSink sink) {
  return Oneil8iReader(stream, std::move(sink)).Run();
}

}  // namespace quillory::decode
