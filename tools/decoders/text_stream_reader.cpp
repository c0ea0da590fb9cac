#include "tools/decoders/text_stream_reader.h"

namespace quillory::decode {

TextStreamReader::TextStreamReader(std::string_view stream, DecodeResult* result, PageSink sink, int width, int dpi,
                                   int lineWidth, int lineHeight)
    : s_(stream), result_(result), feed_(result, width, dpi), cursor_(feed_, cells_, lineWidth),
      lineHeight_(lineHeight), sink_(std::move(sink)) {}

void TextStreamReader::ReadAll() {
  // The result belongs to the language's reader and is only built after this
  // part of it, so the sink goes in now.
  result_->pageSink = std::move(sink_);
  while (pos_ < s_.size() && result_->ok()) {  // nothing after damage is trusted
    const std::size_t at = pos_;
    const auto byte = static_cast<uint8_t>(s_[pos_++]);
    switch (byte) {
      case 0x00: break;
      case 0x1B: Escape(at); break;
      case '\r': cursor_.CarriageReturn(); break;
      case '\n': cursor_.LineFeed(lineHeight_, at); break;
      case 0x0C:
        cursor_.CloseLine(lineHeight_, at);
        Command(at, "FF");
        feed_.EndPage(pos_);  // past the limits the result holds the reason, and reading stops
        break;
      default:
        if (byte >= 0x20 && byte != 0x7F) {
          const char single = static_cast<char>(byte);
          const std::u16string text = CellText::FromPrinterText(std::string_view(&single, 1));
          cursor_.Put(text[0], CellWidth(), lineHeight_, Style(), at);
        } else if (!Control(byte, at)) {
          result_->Fail(at, "control byte " + HexByte(byte) + " the printer does not know");
        }
    }
  }
  feed_.Finish(s_.size());
}

bool TextStreamReader::Need(std::size_t count, std::size_t at, const char* what) {
  if (s_.size() - pos_ >= count) return true;
  result_->Fail(at, std::string("stream ends inside ") + what);
  pos_ = s_.size();
  return false;
}

void TextStreamReader::Command(std::size_t at, std::string text) {
  result_->AddCommand(at, static_cast<int>(result_->pageCount), std::move(text));
}

}  // namespace quillory::decode
