/*
 * Turns a paragraph's runs into lines and hands each one to a callback as soon as it is complete.
 * Text is split at its break opportunities and gathered as a pending word, which may span runs and
 * fonts; a space, a break or the end of the paragraph then commits it to the current line or wraps
 * it to the next. Spaces wait apart from the word until the next word is known to fit, so those at
 * a wrap disappear. Words wider than a whole line are cut by measuring.
 */
#include "vellum/layout/paragraph_layout.h"

#include "vellum/layout/line_breaks.h"

#include <algorithm>
#include <string>

namespace quillory::vellum {

namespace {

constexpr int kMinPoints = 1;
constexpr int kMaxPoints = 200;

// Only U+0020 counts: a no-break space stays part of its word.
bool IsBreakingSpace(char16_t c) { return c == u' '; }

struct Segment {
  FontStyle font;
  std::u16string text;
  int width = 0;
};

// Serves one paragraph: runs go in by order, then Finish must be called once, or the last word and
// line are lost. It holds references to its arguments, so it must not outlive them.
class LineBreaker {
public:
  LineBreaker(const Paragraph& paragraph, int x, int width, const FontStyle& defaultFont, Measurer& measurer,
              const std::function<void(LineBox&&)>& sink)
      : paragraph_(paragraph), x_(x), width_(std::max(1, width)), defaultFont_(defaultFont), measurer_(measurer),
        sink_(sink) {}

  // The text goes in as the pieces between its break opportunities: each
  // piece is a word (with the spaces after it) that moves to the next line
  // whole. A run's last piece may go on in the next run.
  void Text(const FontStyle& font, std::u16string_view text) {
    // For "ab cd" with breaks at 3 and 5, "ab" is committed by its space, while "cd" stays in
    // word_ so that the next run can continue it.
    size_t start = 0;
    for (const size_t boundary : LineBreakOpportunities(text)) {
      const std::u16string_view piece = text.substr(start, boundary - start);
      size_t lead = 0;
      while (lead < piece.size() && IsBreakingSpace(piece[lead])) ++lead;
      if (lead > 0) Spaces(font, piece.substr(0, lead));
      size_t trail = piece.size();
      while (trail > lead && IsBreakingSpace(piece[trail - 1])) --trail;
      if (trail > lead) AddTo(&word_, font, piece.substr(lead, trail - lead));
      if (trail < piece.size() && trail > lead)
        Spaces(font, piece.substr(trail));
      else if (boundary < text.size() && trail > lead)
        FlushWord(); // a break with no space: after a hyphen, between ideographs
      start = boundary;
    }
  }

  void Spaces(const FontStyle& font, std::u16string_view spaces) {
    // The word goes first, since whether line_ is empty decides if these spaces are kept. At the
    // start of a wrapped line they are dropped.
    FlushWord();
    if (!line_.empty() || keepLeadingSpaces_) AddTo(&pendingSpaces_, font, spaces);
  }

  void ForcedBreak() {
    FlushWord();
    pendingSpaces_.clear();
    EmitLine();
    // Set after EmitLine, which clears it: spaces typed after a forced break are indentation.
    keepLeadingSpaces_ = true;
  }

  void Finish() {
    FlushWord();
    pendingSpaces_.clear();
    // An empty paragraph still gives one line, but a closing forced break adds no second one.
    if (!line_.empty() || linesEmitted_ == 0) EmitLine();
  }

private:
  void AddTo(std::vector<Segment>* segments, const FontStyle& font, std::u16string_view text) {
    int w = measurer_.TextWidth(font, text);
    if (!segments->empty() && segments->back().font == font) {
      segments->back().text += text;
      segments->back().width += w;
    } else {
      segments->push_back({font, std::u16string(text), w});
    }
  }

  static int WidthOf(const std::vector<Segment>& segments) {
    int w = 0;
    for (const auto& s : segments) w += s.width;
    return w;
  }

  void Append(const std::vector<Segment>& segments) {
    for (const auto& s : segments) {
      if (!line_.empty() && line_.back().font == s.font) {
        line_.back().text += s.text;
        line_.back().width += s.width;
      } else {
        line_.push_back(s);
      }
      lineWidth_ += s.width;
    }
  }

  void FlushWord() {
    if (word_.empty()) return;
    std::vector<Segment> word = std::move(word_);
    word_.clear();
    const int wordWidth = WidthOf(word);
    const int spaceWidth = WidthOf(pendingSpaces_);
    // With width 100, a line of 70 and a space of 5, a word of 25 still fits; one of 30 drops the
    // space and starts the next line.
    if (lineWidth_ + spaceWidth + wordWidth <= width_) {
      Append(pendingSpaces_);
      Append(word);
      pendingSpaces_.clear();
      return;
    }
    pendingSpaces_.clear();
    if (!line_.empty()) EmitLine();
    if (wordWidth <= width_) {
      Append(word);
      return;
    }
    for (auto& segment : word) CutIntoLines(segment);
  }

  // The longest prefix of text (at most its whole length) that is no wider
  // than room; never splits a surrogate pair.
  size_t LongestFittingPrefix(const FontStyle& font, std::u16string_view text, int room) {
    auto fits = [&](size_t n) { return measurer_.TextWidth(font, text.substr(0, n)) <= room; };
    // good is a length known to fit, bad one known not to; size + 1 means no probe has failed yet.
    // With 10 units of which 6 fit, probes 1, 2 and 4 pass and 8 fails, then halving tries 6 and 7
    // and returns 6. This relies on a longer prefix never being narrower.
    size_t good = 0, bad = text.size() + 1;
    for (size_t probe = 1; probe <= text.size(); probe *= 2) { // grow to a bracket
      if (!fits(probe)) {
        bad = probe;
        break;
      }
      good = probe;
    }
    if (bad == text.size() + 1) {
      if (fits(text.size())) return text.size();
      bad = text.size();
    }
    while (bad - good > 1) {
      size_t mid = good + (bad - good) / 2;
      (fits(mid) ? good : bad) = mid;
    }
    // May step back to 0, in which case the caller takes the whole pair.
    if (good > 0 && good < text.size() && text[good - 1] >= 0xD800 && text[good - 1] <= 0xDBFF) --good;
    return good;
  }

  // Each pass either takes at least one unit or empties the line, so the loop ends. The last piece
  // stays on the open line for the text that follows.
  void CutIntoLines(const Segment& segment) {
    std::u16string_view rest = segment.text;
    while (!rest.empty()) {
      size_t n = LongestFittingPrefix(segment.font, rest, width_ - lineWidth_);
      if (n == 0) {
        if (!line_.empty()) {
          EmitLine();
          continue;
        }
        // Not even one character fits a line: it goes on a line of its own.
        n = (rest.size() > 1 && rest[0] >= 0xD800 && rest[0] <= 0xDBFF) ? 2 : 1;
      }
      std::u16string_view piece = rest.substr(0, n);
      Append({{segment.font, std::u16string(piece), measurer_.TextWidth(segment.font, piece)}});
      rest.remove_prefix(n);
      if (!rest.empty()) EmitLine();
    }
  }

  void EmitLine() {
    LineBox box;
    for (const auto& s : line_) box.height = std::max(box.height, measurer_.LineHeight(s.font));
    if (line_.empty()) box.height = measurer_.LineHeight(ResolveFont(paragraph_.style, defaultFont_));
    // Clamped so that a line holding one oversized character starts at the left edge instead of
    // before it.
    const int free = std::max(0, width_ - lineWidth_);
    int x = x_;
    if (paragraph_.align == Align::kCenter) x += free / 2;
    if (paragraph_.align == Align::kRight) x += free;
    for (auto& s : line_) {
      if (!s.text.empty())
        box.items.push_back({x, box.height - measurer_.LineHeight(s.font), s.font, std::move(s.text)});
      x += s.width;
    }
    line_.clear();
    lineWidth_ = 0;
    keepLeadingSpaces_ = false;
    ++linesEmitted_;
    sink_(std::move(box));
  }

  const Paragraph& paragraph_;
  const int x_;
  const int width_;
  const FontStyle& defaultFont_;
  Measurer& measurer_;
  const std::function<void(LineBox&&)>& sink_;

  std::vector<Segment> line_;
  int lineWidth_ = 0;
  std::vector<Segment> word_;
  std::vector<Segment> pendingSpaces_;
  bool keepLeadingSpaces_ = true;
  int linesEmitted_ = 0;
};

} // namespace

// A size of 0 or less takes the default, and the result is clamped even when it came from the
// default.
FontStyle ResolveFont(const FontStyle& style, const FontStyle& defaultFont) {
  FontStyle font = style;
  if (font.face.empty()) font.face = defaultFont.face;
  if (font.points <= 0) font.points = defaultFont.points;
  font.points = std::clamp(font.points, kMinPoints, kMaxPoints);
  return font;
}

void LayoutParagraph(const Paragraph& paragraph, int x, int width, int pageNumber, const FontStyle& defaultFont,
                     Measurer& measurer, const std::function<void(LineBox&&)>& line) {
  LineBreaker breaker(paragraph, x, width, defaultFont, measurer, line);
  for (const auto& run : paragraph.runs) {
    switch (run.kind) {
    case Run::Kind::kText: breaker.Text(ResolveFont(run.style, defaultFont), run.text); break;
    case Run::Kind::kLineBreak: breaker.ForcedBreak(); break;
    case Run::Kind::kPageNumber: {
      std::string number = std::to_string(pageNumber);
      // Fed as ordinary text, so the number joins whatever touches it without a space into one
      // word.
      breaker.Text(ResolveFont(run.style, defaultFont), std::u16string(number.begin(), number.end()));
      break;
    }
    }
  }
  breaker.Finish();
}

} // namespace quillory::vellum
