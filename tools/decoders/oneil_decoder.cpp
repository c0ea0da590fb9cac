/*
 * Rebuilds page bitmaps from a run-length coded raster stream on continuous paper. Step looks at
 * one byte and hands the command to its handler, which checks it and moves pos_ past it; raster
 * and blank lines both pile up in rows_. FinishPage turns that pile into a page, at a BACK command
 * or at the end of the stream. The first failure ends the loop in Run, but the lines collected by
 * then can still become a page.
 */
#include "tools/decoders/oneil_decoder.h"

#include <cstring>

namespace quillory::decode {
namespace {

constexpr char kEsc = 0x1B;
// Longest EZ command accepted between the braces.
constexpr std::size_t kMaxEzLength = 64;

class OneilReader {
public:
  OneilReader(std::string_view s, int lineBytes, PageSink sink) : s_(s), lineBytes_(lineBytes) {
    result_.pageSink = std::move(sink);
  }

  DecodeResult Run() {
    // Checked before anything is read, because the line width sizes the buffers and ends the loop
    // in GraphicsLine.
    if (lineBytes_ <= 0 || lineBytes_ > 1024) {
      result_.Fail(0, "line width of " + std::to_string(lineBytes_) + " bytes is not supported");
      return std::move(result_);
    }
    while (pos_ < s_.size() && result_.ok()) Step();
    if (result_.ok() && inBlock_) result_.Fail(pos_, "stream ends inside a graphics block (ESC E missing)");
    // Runs after an error too, so the part of the page read before it is kept, unless the result's
    // limit was reached.
    if ((pageOpen_ || lines_ > 0) && !result_.LimitReached()) FinishPage(pos_);
    return std::move(result_);
  }

private:
  void Step() {
    const std::size_t start = pos_;
    const char c = s_[pos_];
    if (c == '\0') {
      if (inBlock_) return Fail(start, "NUL byte inside a graphics block");
      ++pos_;
    } else if (c == 'A') {
      if (pos_ + 1 >= s_.size()) return Fail(start, "blank-line command cut off");
      const int n = static_cast<uint8_t>(s_[pos_ + 1]);
      if (n == 0) return Fail(start, "blank-line command with a count of 0");
      pos_ += 2;
      Feed(start, n);
    } else if (c == 'G') {
      GraphicsLine(start);
    } else if (c == kEsc) {
      Escape(start);
    } else {
      Fail(start, "unexpected byte " + HexByte(static_cast<uint8_t>(c)));
    }
  }

  void Escape(std::size_t start) {
    if (pos_ + 1 >= s_.size()) return Fail(start, "stream ends after ESC");
    const char c = s_[pos_ + 1];
    if (c == 'B') {
      if (inBlock_) return Fail(start, "ESC B inside a graphics block");
      inBlock_ = true;
      // ESC E is both a command of its own and the start of an EZ command, so the two bytes after
      // it decide. At the very end of the stream substr gives an empty view, and the command
      // counts as a plain block end.
      pos_ += 2;
    } else if (c == 'E' && s_.substr(pos_ + 2, 2) == "Z{") {
      EzCommand(start);
    } else if (c == 'E') {
      if (!inBlock_) return Fail(start, "ESC E outside a graphics block");
      inBlock_ = false;
      pos_ += 2;
    } else {
      Fail(start, std::string("unknown command ESC ") + HexByte(static_cast<uint8_t>(c)));
    }
  }

  void EzCommand(std::size_t start) {
    if (inBlock_) return Fail(start, "EZ command inside a graphics block");
    // Skips the four bytes ESC, E, Z and the opening brace.
    const std::size_t open = pos_ + 4;
    const std::size_t close = s_.find('}', open);
    if (close == std::string_view::npos || close - open > kMaxEzLength)
      return Fail(start, "EZ command without its closing brace");
    const std::string_view body = s_.substr(open, close - open);
    pos_ = close + 1;
    // Accepts the prefix followed by one to five digits and nothing else, so the value stays at or
    // below 99999 and cannot overflow an int. "BACK:120" builds up 1, 12, 120.
    auto number = [&](std::string_view prefix, int* value) {
      if (body.substr(0, prefix.size()) != prefix || body.size() == prefix.size() || body.size() > prefix.size() + 5)
        return false;
      *value = 0;
      for (char d : body.substr(prefix.size())) {
        if (d < '0' || d > '9') return false;
        *value = *value * 10 + (d - '0');
      }
      return true;
    };
    int value = 0;
    if (body == "LP") {
      // Nothing to draw.
    } else if (number("BACK:", &value)) {
      // Every page of the 4-inch printer starts by backing the paper up.
      if (pageOpen_ || lines_ > 0) FinishPage(start);
      // Handing over the page can itself fail, and then no new page is opened.
      if (!result_.ok()) return;
      pageOpen_ = true;
    } else if (number("AHEAD:", &value)) {
    } else {
      return Fail(start, "unknown EZ command {" + std::string(body) + "}");
    }
    result_.AddCommand(start, static_cast<int>(result_.pageCount), "EZ{" + std::string(body) + "}");
  }

  void GraphicsLine(std::size_t start) {
    if (!inBlock_) return Fail(start, "graphics line outside a graphics block");
    ++pos_;
    // The line is taken onto the page only once its whole run list checked out.
    line_.assign(static_cast<std::size_t>(lineBytes_), 0);
    int filled = 0;
    // A line has no end mark; it is over when its runs add up to lineBytes_. With 104 bytes, the
    // pairs (00, 100) and (FF, 4) give 100 white bytes, then 4 black ones, and the next byte is a
    // new command.
    while (filled < lineBytes_) {
      if (pos_ + 1 >= s_.size()) return Fail(start, "graphics line cut off");
      const uint8_t value = static_cast<uint8_t>(s_[pos_]);
      const int count = static_cast<uint8_t>(s_[pos_ + 1]);
      pos_ += 2;
      if (count == 0) return Fail(start, "graphics line with a run of 0 bytes");
      // Keeps the memset below inside line_, which holds exactly lineBytes_ bytes.
      if (count > lineBytes_ - filled)
        return Fail(start, "graphics line describes more than " + std::to_string(lineBytes_) + " bytes");
      std::memset(line_.data() + filled, value, static_cast<std::size_t>(count));
      filled += count;
    }
    if (!RoomFor(start, 1)) return;
    rows_.insert(rows_.end(), line_.begin(), line_.end());
    ++lines_;
  }

  void Feed(std::size_t start, int n) {
    if (!RoomFor(start, n)) return;
    // Zero bytes are white, so growing the buffer is all a blank line needs.
    rows_.resize(rows_.size() + static_cast<std::size_t>(n) * static_cast<std::size_t>(lineBytes_), 0);
    lines_ += n;
  }

  // Whether `lines` more lines still fit on the page.
  bool RoomFor(std::size_t start, int lines) {
    // Tested before rows_ grows, so a page too long fails without taking the memory for it.
    if (rows_.size() + static_cast<std::size_t>(lines) * static_cast<std::size_t>(lineBytes_) <= kMaxPageBytes)
      return true;
    Fail(start, "page too long");
    return false;
  }

  void FinishPage(std::size_t offset) {
    // The lines collected are the page's rows as they stand.
    PageImage page;
    // Eight dots to a byte: 104 bytes make a line of 832 dots.
    page.width = lineBytes_ * 8;
    page.height = lines_;
    page.rowBytes = lineBytes_;
    page.dpi = 203;
    page.bits = std::move(rows_);
    // Emptied together with lines_, since the next page's height has to match the bytes in rows_.
    rows_ = {};
    lines_ = 0;
    pageOpen_ = false;
    result_.AddPage(std::move(page), offset);
  }

  void Fail(std::size_t offset, std::string message) { result_.Fail(offset, std::move(message)); }

  std::string_view s_;
  int lineBytes_;
  std::size_t pos_ = 0;
  DecodeResult result_;
  // Holds exactly lines_ * lineBytes_ bytes; Feed, GraphicsLine and FinishPage change both
  // together.
  std::vector<uint8_t> rows_;  // the page's lines so far
  std::vector<uint8_t> line_;  // the graphics line being read
  int lines_ = 0;
  bool inBlock_ = false;
  // Set by BACK, so a page started that way is finished even if no line was fed on it.
  bool pageOpen_ = false;
};

}  // namespace

DecodeResult DecodeOneilEz(std::string_view stream, int lineBytes, PageSink sink) {
  return OneilReader(stream, lineBytes, std::move(sink)).Run();
}

}  // namespace quillory::decode
