/*
 * Turns a raster-only PCL stream into pages and stops at the first thing it does not understand.
 * Step takes one escape sequence, Parameterised splits it into single parameters, and Execute
 * checks each against the current state before acting on it. A page needs its width and height
 * first, then the raster start, its rows, the raster end and a reset, which hands it out.
 * Resolution, size and compression method stay in force until they are set again or a reset clears
 * them.
 */
#include "tools/decoders/pcl_decoder.h"

#include "tools/decoders/packbits.h"

#include <cstdio>

namespace quillory::decode {
namespace {

constexpr char kEsc = 0x1B;

// One parameter of a (possibly combined) parameterised command.
struct Parameter {
  char family = 0;  // '*'
  char group = 0;   // lower case, e.g. 'r'
  char letter = 0;  // upper case, e.g. 'S'
  // Stays 0 when the command carries no number, so ESC*rA acts like ESC*r0A.
  long value = 0;
  bool hasValue = false;
  // Set by a nonzero digit after the point: 300.0 passes as 300, while 300.5 is refused by
  // Execute.
  bool fractional = false;
  // Start of the whole escape sequence, shared by all parameters combined in it.
  std::size_t offset = 0;
};

class PclReader {
public:
  PclReader(std::string_view s, PageSink sink) : s_(s) { result_.pageSink = std::move(sink); }

  DecodeResult Run() {
    while (pos_ < s_.size() && result_.ok()) Step();
    // A stream that ends with a page still open is a failure, yet the page is handed out. The
    // raster case is asked first because pageStarted_ is true there as well.
    if (result_.ok()) {
      if (inRaster_) {
        result_.Fail(pos_, "stream ends inside raster graphics (ESC*rC missing)");
        EjectPage(pos_);
      } else if (pageStarted_) {
        result_.Fail(pos_, "stream ends before the page was ejected (ESC E missing)");
        EjectPage(pos_);
      }
    } else if (pageStarted_) {
      EjectPage(pos_);  // keep what was decoded for the caller to look at
    }
    return std::move(result_);
  }

private:
  void Step() {
    const std::size_t start = pos_;
    if (s_[pos_] != kEsc) {
      Fail(start, "byte " + HexByte(static_cast<uint8_t>(s_[pos_])) + " outside a command (text is not supported)");
      return;
    }
    if (pos_ + 1 >= s_.size()) {
      Fail(start, "stream ends after ESC");
      return;
    }
    const char c = s_[pos_ + 1];
    // The character after ESC decides the form: 0x21 to 0x2F opens a command with parameters, 0x30
    // to 0x7E is a complete command of two characters, of which E alone is known.
    if (c >= 0x21 && c <= 0x2F) {
      Parameterised(start, c);
    } else if (c >= 0x30 && c <= 0x7E) {
      pos_ += 2;
      if (c == 'E') {
        Reset(start);
      } else {
        Fail(start, std::string("unknown command ESC ") + c);
      }
    } else {
      Fail(start, "ESC followed by " + HexByte(static_cast<uint8_t>(c)));
    }
  }

  void Parameterised(std::size_t start, char family) {
    pos_ += 2;
    // ESC * with nothing after it: an empty command that printers ignore.
    if (pos_ >= s_.size() || s_[pos_] == kEsc) {
      Record(start, std::string("ESC") + family + " (empty)");
      return;
    }
    const char group = s_[pos_];
    if (group < 0x60 || group > 0x7E) {
      Fail(start, std::string("malformed command ESC") + family + " followed by " + HexByte(static_cast<uint8_t>(group)));
      return;
    }
    ++pos_;
    // One turn per parameter. ESC*r576s800T runs as ESC*r576S and then ESC*r800T: the lower-case s
    // says that more follows and is turned into S by taking off 0x20, while the upper-case T ends
    // the sequence.
    for (;;) {
      Parameter p;
      p.family = family;
      p.group = group;
      p.offset = start;
      if (!ReadValue(&p)) return;
      if (pos_ >= s_.size()) {
        Fail(start, std::string("command ESC") + family + group + " is cut off");
        return;
      }
      const char t = s_[pos_++];
      const bool last = t >= 0x40 && t <= 0x5E;
      const bool more = t >= 0x60 && t <= 0x7E;
      if (!last && !more) {
        Fail(start, std::string("malformed command ESC") + family + group + ": " + HexByte(static_cast<uint8_t>(t)));
        return;
      }
      p.letter = last ? t : static_cast<char>(t - 0x20);
      // The bytes right after W are row data, so no further parameter can follow it in the same
      // sequence.
      if (more && p.letter == 'W') {
        Fail(start, "row data command combined with a following parameter is not supported");
        return;
      }
      Execute(p);
      if (last || !result_.ok()) return;
    }
  }

  bool ReadValue(Parameter* p) {
    std::size_t digits = 0;
    if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) {
      if (s_[pos_] == '-') {
        Fail(p->offset, "negative value in command");
        return false;
      }
      ++pos_;
    }
    long value = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      // Nine digits at most keep the value within a long of 32 bits.
      if (++digits > 9) {
        Fail(p->offset, "number too large in command");
        return false;
      }
      value = value * 10 + (s_[pos_++] - '0');
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
        if (s_[pos_] != '0') p->fractional = true;
        ++pos_;
        ++digits;
      }
    }
    p->value = value;
    p->hasValue = digits > 0;
    return true;
  }

  // Nine digits and a few letters stay well within the buffer. A command without a number is shown
  // with 0.
  std::string Name(const Parameter& p) const {
    char text[48];
    std::snprintf(text, sizeof text, "ESC%c%c%ld%c", p.family, p.group, p.value, p.letter);
    return text;
  }

  void Execute(const Parameter& p) {
    if (p.fractional) {
      Fail(p.offset, Name(p) + ": fractional value");
      return;
    }
    // Packs the three characters into one number for comparison. Parameterised lets through
    // characters below 0x80 alone, so no sign bit can spill from one into another.
    const int key = (p.family << 16) | (p.group << 8) | p.letter;
    auto is = [&](char f, char g, char l) { return key == ((f << 16) | (g << 8) | l); };
    if (is('*', 't', 'R')) {
      // The page took its resolution when the raster started, so a change now would not reach it.
      // The size commands below are refused for the same reason.
      if (inRaster_) return Fail(p.offset, Name(p) + " inside raster graphics");
      if (p.value <= 0 || p.value > 2400) return Fail(p.offset, Name(p) + ": resolution out of range");
      resolution_ = static_cast<int>(p.value);
      Record(p.offset, Name(p));
    } else if (is('*', 'r', 'F')) {
      if (p.value != 0 && p.value != 3) return Fail(p.offset, Name(p) + ": unknown presentation mode");
      Record(p.offset, Name(p));
    } else if (is('*', 'r', 'S') || is('*', 'r', 'T')) {
      if (inRaster_) return Fail(p.offset, Name(p) + " inside raster graphics");
      if (p.value <= 0 || p.value > 65535) return Fail(p.offset, Name(p) + ": size out of range");
      (p.letter == 'S' ? width_ : height_) = static_cast<int>(p.value);
      Record(p.offset, Name(p));
    } else if (is('*', 'r', 'A')) {
      StartRaster(p);
    } else if (is('*', 'r', 'C') || is('*', 'r', 'B')) {
      if (!inRaster_) return Fail(p.offset, Name(p) + " without raster graphics");
      // pageStarted_ stays true: the page is finished but waits for ESC E to hand it out, and
      // StartRaster refuses a second graphic until then.
      inRaster_ = false;
      Record(p.offset, Name(p));
    } else if (is('*', 'b', 'M')) {
      // A negative number never gets here, as ReadValue refuses it, so methods 0, 1 and 2 remain.
      // The method may change between rows.
      if (p.value > 2) return Fail(p.offset, Name(p) + ": compression method not supported");
      method_ = static_cast<int>(p.value);
      Record(p.offset, Name(p));
    } else if (is('*', 'b', 'W')) {
      Row(p);
    } else if (is('*', 'b', 'Y')) {
      if (!inRaster_) return Fail(p.offset, Name(p) + " outside raster graphics");
      // Moving exactly to the end is allowed: at row 90 of 100, a move of 10 passes and one of 11
      // fails. After that move a further data row is refused.
      if (p.value > page_.height - row_) return Fail(p.offset, Name(p) + ": moves past the declared height");
      row_ += static_cast<int>(p.value);
    } else {
      Fail(p.offset, "unknown command " + Name(p));
    }
  }

  // The state is checked before the size, so that a repeated start is reported as such. The page
  // is made at its full declared height here, and rows that are skipped or never sent stay as Make
  // left them.
  void StartRaster(const Parameter& p) {
    if (p.value > 1) return Fail(p.offset, Name(p) + ": unknown start mode");
    if (inRaster_) return Fail(p.offset, "raster graphics started again before ESC*rC");
    if (pageStarted_) return Fail(p.offset, "a second raster graphic on one page");
    if (width_ <= 0) return Fail(p.offset, "raster graphics started without a width (ESC*r#S)");
    if (height_ <= 0) return Fail(p.offset, "raster graphics started without a height (ESC*r#T)");
    if (!PageImage::Make(width_, height_, &page_, resolution_)) return Fail(p.offset, "raster graphic too large");
    inRaster_ = true;
    pageStarted_ = true;
    row_ = 0;
    Record(p.offset, Name(p));
  }

  void Row(const Parameter& p) {
    if (!inRaster_) return Fail(p.offset, Name(p) + " outside raster graphics");
    const std::size_t n = static_cast<std::size_t>(p.value);
    // Compares with what is left of the stream, which cannot overflow as adding n to pos_ could.
    if (n > s_.size() - pos_) return Fail(p.offset, Name(p) + ": stream ends inside the row data");
    const std::string_view data = s_.substr(pos_, n);
    pos_ += n;
    if (row_ >= page_.height) return Fail(p.offset, "more rows than the declared height");
    std::string problem;
    if (!Expand(data, page_.Row(row_), page_.rowBytes, &problem)) return Fail(p.offset, Name(p) + ": " + problem);
    ++row_;
  }

  // Writes one row by the current method and accepts it only if it fills rowBytes exactly; a short
  // row is not padded. On failure the bytes written so far stay in the page.
  bool Expand(std::string_view data, uint8_t* out, int rowBytes, std::string* problem) const {
    const std::size_t want = static_cast<std::size_t>(rowBytes);
    std::size_t got = 0;
    auto put = [&](uint8_t value, std::size_t count) {
      // got never passes want, so the subtraction cannot wrap around.
      if (count > want - got) return false;
      for (std::size_t i = 0; i < count; ++i) out[got++] = value;
      return true;
    };
    auto tooLong = [&] {
      *problem = "row expands to more than " + std::to_string(want) + " bytes";
      return false;
    };
    if (method_ == 0) {
      for (char c : data)
        if (!put(static_cast<uint8_t>(c), 1)) return tooLong();
    } else if (method_ == 1) {
      if (data.size() % 2 != 0) {
        *problem = "run-length row of odd length";
        return false;
      }
      // Pairs of a repeat count and a value, where the count is one less than the bytes written:
      // 02 FF gives three bytes of FF, and a count of 255 gives 256.
      for (std::size_t i = 0; i < data.size(); i += 2)
        if (!put(static_cast<uint8_t>(data[i + 1]), static_cast<uint8_t>(data[i]) + 1u)) return tooLong();
    } else {
      std::size_t produced = 0;
      if (!ExpandPackBits(data, out, want, &produced, problem)) return false;
      got = produced;
    }
    if (got != want) {
      *problem = "row expands to " + std::to_string(got) + " bytes instead of " + std::to_string(want);
      return false;
    }
    return true;
  }

  void Reset(std::size_t start) {
    if (inRaster_) return Fail(start, "reset inside raster graphics (ESC*rC missing)");
    // With no page started nothing is handed out, so repeated resets make no blank pages. The page
    // goes out before the settings are cleared and the reset is recorded.
    if (pageStarted_) EjectPage(start);
    width_ = height_ = 0;
    method_ = 0;
    resolution_ = 75;
    Record(start, "ESC E");
  }

  void EjectPage(std::size_t offset) {
    result_.AddPage(std::move(page_), offset);
    // The old image was moved away, so an empty one takes its place. row_ needs no clearing here,
    // since StartRaster sets it.
    page_ = PageImage{};
    pageStarted_ = false;
    inRaster_ = false;
  }

  void Record(std::size_t offset, std::string text) {
    result_.AddCommand(offset, static_cast<int>(result_.pageCount), std::move(text));
  }
  void Fail(std::size_t offset, std::string message) { result_.Fail(offset, std::move(message)); }

  std::string_view s_;
  std::size_t pos_ = 0;
  DecodeResult result_;
  PageImage page_;
  // Lasts from the raster start until the page is handed out, and so outlives inRaster_, which
  // ends with the raster.
  bool pageStarted_ = false;
  bool inRaster_ = false;
  int width_ = 0, height_ = 0, method_ = 0, resolution_ = 75, row_ = 0;
};

}  // namespace

DecodeResult DecodePcl(std::string_view stream, PageSink sink) { return PclReader(stream, std::move(sink)).Run(); }

}  // namespace quillory::decode
