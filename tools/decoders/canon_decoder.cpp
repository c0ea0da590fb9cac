/*
 * Decodes a printer's raster stream into page images and a log of its commands, stopping at the
 * first failure. Run calls Step for each element, Step passes ESC sequences to Command, and
 * Command passes raster lines to Line. Line checks and keeps them as views into the stream, and
 * EjectPage draws them once the form feed fixes the page's height, so the stream's bytes must stay
 * in place until decoding ends. Raster mode has to be on before a line or an advance, and each
 * raster line needs a carriage return after it.
 */
#include "tools/decoders/canon_decoder.h"

#include "tools/decoders/packbits.h"

#include <vector>

namespace quillory::decode {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kCarriageReturn = 0x0D;
constexpr char kFormFeed = 0x0C;
// Widest line and longest page a stream may ask for.
constexpr std::size_t kMaxLineBytes = 8192;
constexpr long kMaxPageLines = 100000;

struct SentLine {
  long y;
  std::string_view data;  // PackBits, after the plane letter
  std::size_t offset;
};

class CanonReader {
public:
  // The scratch buffer serves only to test a line's expansion, and its size is the widest line
  // accepted.
  CanonReader(std::string_view s, PageSink sink) : s_(s), scratch_(kMaxLineBytes) { result_.pageSink = std::move(sink); }

  DecodeResult Run() {
    while (pos_ < s_.size() && result_.ok()) Step();
    if (result_.ok() && expectReturn_) result_.Fail(pos_, "stream ends after a raster line without its carriage return");
    if (result_.ok() && pageStarted_) result_.Fail(pos_, "stream ends before the page was ejected (FF missing)");
    // Runs after the failures above are noted, so a cut-off page is handed over along with the
    // error.
    if (pageStarted_) EjectPage(pos_);  // keep what was decoded for the caller to look at
    return std::move(result_);
  }

private:
  void Step() {
    const std::size_t start = pos_;
    const char c = s_[pos_];
    if (expectReturn_ && c != kCarriageReturn) return Fail(start, "raster line not followed by a carriage return");
    if (c == kCarriageReturn) {
      if (!expectReturn_) return Fail(start, "carriage return outside a raster line");
      expectReturn_ = false;
      ++pos_;
    } else if (c == kFormFeed) {
      ++pos_;
      // Recorded before the page is ejected, so the entry still counts under the page it ends.
      Record(start, "FF");
      EjectPage(start);
    } else if (c == kEsc) {
      Command(start);
    } else {
      Fail(start, "unexpected byte " + HexByte(static_cast<uint8_t>(c)));
    }
  }

  void Command(std::size_t start) {
    // Five bytes are the fixed head: ESC, kind, letter and two length bytes.
    if (s_.size() - pos_ < 5) return Fail(start, "command cut off");
    const char kind = s_[pos_ + 1];
    const char letter = s_[pos_ + 2];
    // The length has its low byte first, so 03 01 means 3 + 256 = 259, while the two-byte
    // parameters read by BigEndian have their high byte first.
    const std::size_t length = static_cast<uint8_t>(s_[pos_ + 3]) | (static_cast<std::size_t>(static_cast<uint8_t>(s_[pos_ + 4])) << 8);
    if (kind != '(' && kind != '[') return Fail(start, "unknown command ESC " + HexByte(static_cast<uint8_t>(kind)));
    // Subtracting from the size cannot wrap, since the head was checked above.
    if (s_.size() - pos_ - 5 < length) return Fail(start, std::string("command ESC ") + kind + letter + " cut off");
    const std::string_view p = s_.substr(pos_ + 5, length);
    pos_ += 5 + length;
    const std::string name = std::string("ESC ") + kind + letter;
    if (kind == '[') {
      if (letter != 'K') return Fail(start, "unknown command " + name);
      Record(start, name + Parameters(p));
      return;
    }
    switch (letter) {
      case 'd':
        if (p.size() != 2 && p.size() != 4) return Fail(start, name + ": resolution of " + std::to_string(p.size()) + " bytes");
        // Of four bytes, the last two appear only in the log.
        dpi_ = BigEndian(p.substr(0, 2));
        if (dpi_ <= 0) return Fail(start, name + ": resolution 0");
        Record(start, name + Parameters(p));
        return;
      case 'b':
        if (p.size() != 1 || static_cast<uint8_t>(p[0]) > 1) return Fail(start, name + ": expects one byte, 0 or 1");
        raster_ = p[0] == 1;
        Record(start, name + Parameters(p));
        return;
      case 'e': {
        if (p.size() != 2) return Fail(start, name + ": expects a two-byte line count");
        if (!raster_) return Fail(start, "line advance outside raster graphics");
        StartPage();
        // The advance is relative and never negative, so y_ only grows within a page.
        y_ += BigEndian(p);
        if (y_ > kMaxPageLines) return Fail(start, "page longer than " + std::to_string(kMaxPageLines) + " lines");
        return;
      }
      case 'A':
        return Line(start, p);
      default:
        return Fail(start, "unknown command " + name);
    }
  }

  void Line(std::size_t start, std::string_view p) {
    if (!raster_) return Fail(start, "raster line outside raster graphics (ESC (b 1 missing)");
    if (p.empty() || p[0] != 'K') return Fail(start, "raster line for a colour plane other than black (K)");
    StartPage();
    // Comparing with the last line is enough, because y_ never goes back.
    if (!lines_.empty() && lines_.back().y == y_) return Fail(start, "two raster lines on line " + std::to_string(y_));
    std::size_t produced = 0;
    std::string problem;
    if (!ExpandPackBits(p.substr(1), scratch_.data(), scratch_.size(), &produced, &problem))
      return Fail(start, "line " + std::to_string(y_) + ": " + problem);
    if (produced == 0) return Fail(start, "line " + std::to_string(y_) + " is empty");
    // The page's first line sets the width that its other lines must match.
    if (lineBytes_ == 0) lineBytes_ = produced;
    if (produced != lineBytes_)
      return Fail(start, "line " + std::to_string(y_) + " expands to " + std::to_string(produced) + " bytes after lines of " +
                             std::to_string(lineBytes_));
    lines_.push_back({y_, p.substr(1), start});
    expectReturn_ = true;
  }

  void StartPage() { pageStarted_ = true; }

  void EjectPage(std::size_t offset) {
    long height = y_;
    // The height covers the last line and trailing advances: a line on 4 gives 5, and an advance
    // of 3 after it gives 7.
    if (!lines_.empty() && lines_.back().y + 1 > height) height = lines_.back().y + 1;
    PageImage page;
    if (!PageImage::Make(static_cast<int>(lineBytes_ * 8), static_cast<int>(height), &page, dpi_)) {
      Fail(offset, "page too large");
    } else {
      for (const SentLine& line : lines_) {
        std::size_t produced = 0;
        std::string problem;
        // The result needs no check, as Line has already expanded the same bytes to exactly
        // lineBytes_.
        ExpandPackBits(line.data, page.Row(static_cast<int>(line.y)), lineBytes_, &produced, &problem);
      }
    }
    result_.AddPage(std::move(page), offset);
    // Resets what belongs to one page; resolution and raster mode carry over to the next.
    lines_.clear();
    lineBytes_ = 0;
    y_ = 0;
    pageStarted_ = false;
  }

  static int BigEndian(std::string_view p) { return (static_cast<uint8_t>(p[0]) << 8) | static_cast<uint8_t>(p[1]); }

  static std::string Parameters(std::string_view p) {
    std::string text;
    for (char c : p) text += " " + HexByte(static_cast<uint8_t>(c));
    return text;
  }

  void Record(std::size_t offset, std::string text) {
    result_.AddCommand(offset, static_cast<int>(result_.pageCount), std::move(text));
  }
  void Fail(std::size_t offset, std::string message) { result_.Fail(offset, std::move(message)); }

  std::string_view s_;
  std::size_t pos_ = 0;
  DecodeResult result_;
  std::vector<uint8_t> scratch_;
  std::vector<SentLine> lines_;
  std::size_t lineBytes_ = 0;
  long y_ = 0;
  int dpi_ = 0;
  bool raster_ = false;
  bool pageStarted_ = false;
  bool expectReturn_ = false;
};

}  // namespace

DecodeResult DecodeCanon(std::string_view stream, PageSink sink) {
  return CanonReader(stream, std::move(sink)).Run();
}

}  // namespace quillory::decode
