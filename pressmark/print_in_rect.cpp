// Text laid out in a rectangle of the page: broken into lines by the widths
// the driver measures and drawn line by line, or only measured.
#include "pressmark/pressmark.h"

#include "platform/text.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>

namespace {

enum class TokenKind { Space, Tab, LineBreak, Word };

struct Token {
  TokenKind kind;
  std::u16string text; // what goes into the line
  size_t consumed;     // characters of the source it stands for
};

Token ReadToken(std::u16string_view source, size_t at) {
  switch (source[at]) {
  case u' ': return {TokenKind::Space, u" ", 1};
  case u'\t': return {TokenKind::Tab, u"    ", 1};
  case u'\r':
  case u'\n': return {TokenKind::LineBreak, u" ", 1};
  default: break;
  }
  // A word runs to the next space, tab or line feed; a carriage return
  // inside it stays part of it.
  size_t end = source.find_first_of(u" \t\n", at);
  if (end == std::u16string_view::npos) end = source.size();
  return {TokenKind::Word, std::u16string(source.substr(at, end - at)), end - at};
}

int ClampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

class RectLayout {
public:
  RectLayout(PrnJob job, std::u16string_view text, PrnTextRect& rect)
      : job_(job), text_(text), rect_(rect), top_(rect.y), bottom_(int64_t{rect.y} + rect.height), y_(rect.y),
        remaining_(rect.width), draw_(rect.height != 0) {
    int height = 0;
    if (PrnGetCharHeight(job, &height) == PRN_OK) charHeight_ = height;
  }

  // Lays the text out. On success `resumeAt` is where unprinted text begins,
  // or npos when all of it found room.
  int Run(size_t& resumeAt) {
    resumeAt = std::u16string_view::npos;
    size_t at = 0;
    while (at < text_.size()) {
      if (draw_ && y_ + charHeight_ > bottom_) return Stop(at, resumeAt);
      const size_t tokenStart = at;
      Token token = ReadToken(text_, at);
      const int64_t tokenWidth = Width(token.text);

      if (token.kind == TokenKind::LineBreak) {
        at += token.consumed;
        if (int r = Flush(); r != kContinue) return r == kFilled ? Stop(at, resumeAt) : r;
      } else if (token.kind == TokenKind::Word && tokenWidth > rect_.width) {
        // Wider than a whole line: as much of the word as fits goes on this
        // line and the rest follows on the next.
        size_t kept = KeepFitting(token.text);
        line_ += std::u16string_view(token.text).substr(0, kept);
        at += kept;
        if (int r = Flush(); r != kContinue) return r == kFilled ? Stop(at, resumeAt) : r;
      } else if (tokenWidth < remaining_) {
        line_ += token.text;
        remaining_ -= tokenWidth;
        at += token.consumed;
      } else {
        // The token starts the next line; a lone space there is dropped, so
        // it counts as used even when the rectangle fills here. On a line
        // that holds nothing yet (a word exactly as wide as the rectangle, a
        // tab wider than it) the token takes this line: ending an empty line
        // first would hand back this same token from a rectangle one line
        // tall, and a caller continuing there would never get further.
        const bool dropped = token.kind == TokenKind::Space;
        if (!line_.empty()) {
          if (int r = Flush(); r != kContinue)
            return r == kFilled ? Stop(dropped ? tokenStart + token.consumed : tokenStart, resumeAt) : r;
        }
        at += token.consumed;
        if (!dropped) {
          line_ = token.text;
          remaining_ = int64_t{rect_.width} - tokenWidth;
        }
      }
    }

    if (draw_ && !DrawLine()) return PRN_ERR_FAILED;
    rect_.height = ClampToInt(y_ - top_ + charHeight_ + kTextOffset);
    return PRN_OK;
  }

private:
  static constexpr int kTextOffset = 10; // text is drawn this far below its line's top
  static constexpr int kLineGap = 5;     // extra dots between lines
  static constexpr int kContinue = -1;
  static constexpr int kFilled = -2;

  int64_t Width(const std::u16string& s) const {
    int width = 0;
    if (PrnGetCharsWidth(job_, s.c_str(), static_cast<int>(s.size()), &width) != PRN_OK) return 0;
    return width;
  }

  // How many leading characters of a word fit into what is left of the line.
  size_t KeepFitting(const std::u16string& word) const {
    int64_t left = remaining_;
    size_t kept = 0;
    while (kept < word.size()) {
      int64_t w = Width(std::u16string(1, word[kept]));
      if (w >= left) break;
      left -= w;
      ++kept;
    }
    // A character wider than a whole empty line still has to go somewhere:
    // it takes a line of its own instead of stalling the layout.
    if (kept == 0 && line_.empty() && !word.empty()) kept = 1;
    return kept;
  }

  bool DrawLine() const {
    return PrnDrawChars(job_, line_.c_str(), rect_.x, ClampToInt(y_ + kTextOffset)) == PRN_OK;
  }

  // Ends the current line: kContinue with an empty line to fill, kFilled when
  // the rectangle has no room for another line, or a failure code.
  int Flush() {
    if (draw_ && !DrawLine()) return PRN_ERR_FAILED;
    y_ += charHeight_ + kLineGap;
    if (draw_ && y_ + charHeight_ > bottom_) return kFilled;
    line_.clear();
    remaining_ = rect_.width;
    return kContinue;
  }

  int Stop(size_t resumeAt, size_t& out) {
    out = resumeAt;
    rect_.height = ClampToInt(y_ - top_);
    return PRN_OK;
  }

  PrnJob job_;
  std::u16string_view text_;
  PrnTextRect& rect_;
  int64_t top_;
  int64_t bottom_;
  int64_t y_;
  int64_t remaining_;
  int64_t charHeight_ = 0;
  bool draw_;
  std::u16string line_; // grows with the text, so no line is ever too long for it
};

} // namespace

int PrnPrintInRect(PrnJob job, const WCHAR* text, const WCHAR** unprinted, PrnTextRect* rect) {
  if (!rect) return PRN_ERR_FAILED;
  const WCHAR* source = text ? text : u"";
  try {
    RectLayout layout(job, quillory::WideView(source), *rect);
    size_t resumeAt = 0;
    int result = layout.Run(resumeAt);
    if (result == PRN_OK && resumeAt != std::u16string_view::npos && unprinted) *unprinted = source + resumeAt;
    return result;
  } catch (const std::bad_alloc&) {
    return PRN_ERR_FAILED;
  }
}
