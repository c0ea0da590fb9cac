#include "tools/decoders/star_decoder.h"

#include <cstring>

namespace quillory::decode {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kRs = 0x1E;
constexpr char kBel = 0x07;
constexpr char kFf = 0x0C;
constexpr char kEot = 0x04;
// The roll may not run longer than this many lines in one stream.
constexpr long long kMaxRollLines = 10'000'000;

struct Line {
  long long position;  // roll line
  std::size_t offset;  // first data byte in the stream
};

struct PageSpan {
  long long start = 0;  // roll position when the page began
  long long end = 0;    // roll position at its ESC FF
  std::size_t firstLine = 0, lastLine = 0;  // range of line numbers, counted over the stream
  std::size_t offset = 0;                  // stream offset of the page end
};

class StarReader {
public:
  StarReader(std::string_view s, int pageLines, PageSink sink) : s_(s), pageLines_(pageLines) {
    result_.pageSink = std::move(sink);
  }

  DecodeResult Run() {
    if (pageLines_ < 0) {
      result_.Fail(0, "negative page length");
      return std::move(result_);
    }
    // A page whose lines land outside it is reported, but the pages after it
    // are still decoded; a malformed command stops the decoding.
    while (pos_ < s_.size() && !stopped_ && !result_.LimitReached()) Step();
    if (result_.ok() && pageOpen_) result_.Fail(pos_, "stream ends before the page end (ESC FF EOT)");
    if (pageOpen_ && !result_.LimitReached()) EndPage(pos_);  // a page cut short is still shown
    BuildPages();  // pages still waiting for the line width
    return std::move(result_);
  }

private:
  void Step() {
    const std::size_t start = pos_;
    const char c = s_[pos_];
    if (c == '\0') {
      ++pos_;
    } else if (c == kBel && !raster_) {
      // Between pages the printer is in line mode: BEL kicks the cash drawer.
      Record(start, "BEL");
      ++pos_;
    } else if (c == 'b') {
      DataLine(start);
    } else if (c == kEsc) {
      Escape(start);
    } else {
      Fail(start, "unexpected byte " + HexByte(static_cast<uint8_t>(c)));
    }
  }

  bool Need(std::size_t start, std::size_t count) {
    if (s_.size() - pos_ >= count) return true;
    Fail(start, "command cut off");
    return false;
  }

  void Escape(std::size_t start) {
    if (!Need(start, 2)) return;
    const char c = s_[pos_ + 1];
    if (c == kRs) {
      if (!Need(start, 4)) return;
      const char what = s_[pos_ + 2];
      if (what != 'm' && what != 'C') return Fail(start, std::string("unknown command ESC RS ") + what);
      Record(start, std::string("ESC RS ") + what + " " + std::to_string(static_cast<uint8_t>(s_[pos_ + 3])));
      pos_ += 4;
    } else if (c == kBel) {
      if (!Need(start, 4)) return;
      Record(start, "ESC BEL " + std::to_string(static_cast<uint8_t>(s_[pos_ + 2])) + " " +
                        std::to_string(static_cast<uint8_t>(s_[pos_ + 3])));
      pos_ += 4;
    } else if (c == kFf) {
      if (!Need(start, 3)) return;
      const char mode = s_[pos_ + 2];
      if (mode != kEot && mode != '\0') return Fail(start, "ESC FF followed by " + HexByte(static_cast<uint8_t>(mode)));
      if (!raster_) return Fail(start, "page end outside raster mode");
      pos_ += 3;
      Record(start, mode == kEot ? "ESC FF EOT" : "ESC FF NUL");
      EndPage(start);
    } else if (c == '*') {
      RasterCommand(start);
    } else if (c == 'd' && !raster_) {
      // Line mode's paper cut: 0 full, 1 partial, 2 and 3 the same after a feed.
      if (!Need(start, 3)) return;
      const uint8_t how = static_cast<uint8_t>(s_[pos_ + 2]);
      if (how > 3 && how != '0' && how != '1' && how != '2' && how != '3')
        return Fail(start, "ESC d followed by " + HexByte(how));
      Record(start, "ESC d " + std::to_string(how > 3 ? how - '0' : how));
      pos_ += 3;
    } else {
      Fail(start, "unknown command ESC " + HexByte(static_cast<uint8_t>(c)));
    }
  }

  void RasterCommand(std::size_t start) {
    if (!Need(start, 4)) return;
    if (s_[pos_ + 2] != 'r') return Fail(start, std::string("unknown command ESC * ") + s_[pos_ + 2]);
    const char letter = s_[pos_ + 3];
    pos_ += 4;
    switch (letter) {
      case 'R':
        Touch();
        Record(start, "ESC*rR");
        return;
      case 'A':
        if (raster_) return Fail(start, "ESC*rA while already in raster mode");
        raster_ = true;
        Touch();
        Record(start, "ESC*rA");
        return;
      case 'B':
        if (!raster_) return Fail(start, "ESC*rB outside raster mode");
        raster_ = false;
        Record(start, "ESC*rB");
        return;
      case 'Q': case 'T': case 'F': case 'E': case 'P': case 'Y':
        break;
      default:
        return Fail(start, std::string("unknown command ESC*r") + letter);
    }
    long long value = 0;
    int digits = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      if (++digits > 9) return Fail(start, "number too large");
      value = value * 10 + (s_[pos_++] - '0');
    }
    if (pos_ >= s_.size()) return Fail(start, "command cut off");
    if (digits == 0 || s_[pos_] != '\0') return Fail(start, std::string("ESC*r") + letter + " without a number ended by NUL");
    ++pos_;
    if (!raster_) return Fail(start, std::string("ESC*r") + letter + " outside raster mode");
    Touch();
    Record(start, std::string("ESC*r") + letter + std::to_string(value));
    if (letter == 'Y') {
      if (value == 0) return Fail(start, "skip of 0 lines");
      Advance(start, value);
    }
  }

  void DataLine(std::size_t start) {
    if (!Need(start, 3)) return;
    const int width = static_cast<uint8_t>(s_[pos_ + 1]) | (static_cast<uint8_t>(s_[pos_ + 2]) << 8);
    if (!raster_) return Fail(start, "raster line outside raster mode");
    if (width == 0) return Fail(start, "raster line of 0 bytes");
    if (lineBytes_ == 0) lineBytes_ = width;
    if (width != lineBytes_)
      return Fail(start, "raster line of " + std::to_string(width) + " bytes after lines of " + std::to_string(lineBytes_));
    pos_ += 3;
    if (s_.size() - pos_ < static_cast<std::size_t>(width)) return Fail(start, "raster line cut off");
    Touch();
    lines_.push_back({roll_, pos_});
    pos_ += static_cast<std::size_t>(width);
    Advance(start, 1);
  }

  void Advance(std::size_t start, long long lines) {
    roll_ += lines;
    if (roll_ > kMaxRollLines) Fail(start, "paper fed too far");
  }

  // Anything but NUL bytes and the mode exit belongs to a page.
  void Touch() {
    if (pageOpen_) return;
    pageOpen_ = true;
    span_ = PageSpan{};
    span_.start = roll_;
    span_.firstLine = linesDropped_ + lines_.size();
  }

  void EndPage(std::size_t offset) {
    Touch();
    span_.end = roll_;
    span_.lastLine = linesDropped_ + lines_.size();
    span_.offset = offset;
    spans_.push_back(span_);
    pageOpen_ = false;
    ++pagesEnded_;
    // Pages are as wide as the lines; a page before the first line waits
    // until the width is known (or until there are too many to wait).
    if (lineBytes_ > 0 || spans_.size() > kMaxPages) BuildPages();
  }

  // Builds every page ended so far and hands it out; their lines are then
  // no longer needed.
  void BuildPages() {
    const int dots = lineBytes_ * 8;
    for (const PageSpan& span : spans_) {
      if (result_.LimitReached()) break;
      const long long k = builtPages_++;
      long long top = span.start;
      long long height = span.end - span.start;
      if (pageLines_ > 0) {
        top = k * pageLines_;
        height = pageLines_;
        if (span.end > top + height)
          result_.Fail(span.offset, "page " + std::to_string(k + 1) + " feeds paper beyond its " +
                                        std::to_string(pageLines_) + " lines");
      }
      PageImage page;
      if (!PageImage::Make(dots, static_cast<int>(std::min<long long>(height, 1 << 30)), &page, 203)) {
        Fail(span.offset, "page too large");
        break;
      }
      for (std::size_t i = span.firstLine; i < span.lastLine; ++i) {
        const Line& line = lines_[i - linesDropped_];
        const long long y = line.position - top;
        if (y < 0 || y >= height) {
          result_.Fail(line.offset, "raster line lands outside page " + std::to_string(k + 1));
          continue;
        }
        std::memcpy(page.Row(static_cast<int>(y)), s_.data() + line.offset, static_cast<std::size_t>(lineBytes_));
      }
      result_.AddPage(std::move(page), span.offset);
    }
    spans_.clear();
    // Lines of the page still open stay; the rest are done with.
    const std::size_t keep = pageOpen_ ? span_.firstLine : lines_.size() + linesDropped_;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(keep - linesDropped_));
    linesDropped_ = keep;
  }

  void Record(std::size_t offset, std::string text) {
    result_.AddCommand(offset, static_cast<int>(pagesEnded_), std::move(text));
  }
  void Fail(std::size_t offset, std::string message) {
    result_.Fail(offset, std::move(message));
    stopped_ = true;
  }

  std::string_view s_;
  int pageLines_;
  std::size_t pos_ = 0;
  DecodeResult result_;
  bool stopped_ = false;  // a malformed command was met
  bool raster_ = false;
  bool pageOpen_ = false;
  int lineBytes_ = 0;
  long long roll_ = 0;
  std::vector<Line> lines_;      // lines not yet on a built page
  std::size_t linesDropped_ = 0;  // lines before lines_[0], already built
  PageSpan span_;
  std::vector<PageSpan> spans_;  // pages ended but not yet built
  std::size_t pagesEnded_ = 0;
  long long builtPages_ = 0;
};

}  // namespace

DecodeResult DecodeStarRaster(std::string_view stream, int pageLines, PageSink sink) {
  return StarReader(stream, pageLines, std::move(sink)).Run();
}

}  // namespace quillory::decode
