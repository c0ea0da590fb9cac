// Paragraphs: text wrapped at word boundaries into lines of the page layer,
// with the page-full flag telling the caller where a page filled up.
#include "pressmark/page_state.h"
#include "pressmark/page_text.h"
#include "pressmark/pressmark.h"

#include "platform/text.h"

#include <algorithm>
#include <cstddef>
#include <string>

using quillory::PagState;

namespace {

bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r'; }
bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

// Prints one wrapped line and ends it. The line stops at its first line
// break (the break itself is the line end) and tabs print as spaces.
int PrintWrappedLine(PrnJob job, PagState& state, std::u16string_view line) {
  std::u16string out(line.substr(0, std::min(line.size(), line.find_first_of(u"\r\n"))));
  std::replace(out.begin(), out.end(), u'\t', u' ');
  int result = quillory::PrintTextRun(job, state, out);
  if (result != PRN_OK) return result;
  return PagNewLine(job);
}

struct WrapResult {
  int result = PRN_OK;
  bool pageFull = false;
  size_t resumeAt = 0; // with pageFull: where the unprinted rest of the text begins
};

// Wraps text into lines of the current width, starting at the current
// column. Stops with pageFull when the page has no line left for more text.
WrapResult Wrap(PrnJob job, PagState& state, std::u16string_view text) {
  WrapResult out;
  const ptrdiff_t n = static_cast<ptrdiff_t>(text.size());
  const int64_t width = state.charsPerLine;

  // A text that fits is printed as it is, line breaks and tabs included.
  if (n <= width) {
    int printed = quillory::PrintTextRun(job, state, text);
    int ended = PagNewLine(job);
    out.result = printed != PRN_OK ? printed : ended;
    return out;
  }

  auto at = [&text, n](ptrdiff_t i) -> char16_t { return i >= 0 && i < n ? text[static_cast<size_t>(i)] : u'\0'; };
  auto skipSpaces = [&at](ptrdiff_t& i) {
    while (at(i + 1) == u' ') ++i;
  };

  const bool startedMidLine = state.column > 0;
  bool firstLine = true; // no line of this text has ended yet
  int64_t column = state.column;
  ptrdiff_t start = 0; // first character of the line being gathered
  bool atStart = true;

  for (ptrdiff_t i = 0; i < n; ++i) {
    column += 1;
    if (column == width || IsLineBreak(at(i))) {
      bool skip = false;
      bool moveWord = false;
      if (i != n - 1) {
        if (at(i) == u' ' || IsLineBreak(at(i)) || at(i + 1) == u' ') {
          skip = at(i + 1) == u' ';
        } else {
          // Inside a word: end the line before the word when the word began
          // on this line, or break the word when it is a whole line long.
          ptrdiff_t k = i;
          int64_t count = 1;
          while (k > 0 && at(k) != u' ' && count < width) {
            --k;
            ++count;
          }
          if (count < width) {
            // A paragraph that begins mid-line with a word too long for the
            // rest of that line: the whole word goes to the next line.
            if (k == 0 && at(0) != u' ' && firstLine && startedMidLine)
              moveWord = true;
            else
              i = k;
          }
        }
      }

      if (moveWord) {
        out.result = PagNewLine(job);
        if (out.result != PRN_OK) return out;
        i = -1;
        start = 0;
      } else {
        out.result = PrintWrappedLine(job, state, text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start + 1)));
        if (out.result != PRN_OK) return out;
        const bool endedAtBreak = IsLineBreak(at(i));
        if (skip) skipSpaces(i);
        // A line break right after a full line, and the LF of a CR LF pair,
        // belong to the line just ended rather than making an empty one.
        bool absorbed = false;
        if (!endedAtBreak && IsLineBreak(at(i + 1))) {
          ++i;
          absorbed = true;
        }
        if (at(i) == u'\r' && at(i + 1) == u'\n') {
          ++i;
          absorbed = true;
        }
        if (absorbed) skipSpaces(i);
        // The rest starts after everything printed, so a page that fills here
        // hands back no character twice.
        start = i + 1;
      }
      column = 0;
      atStart = true;
      firstLine = false;
    } else if (atStart) {
      start = i;
      atStart = false;
    }

    // A page keeps its last line free; a page that has printed nothing yet
    // always takes a line, so every call makes progress.
    if (state.line + 1 >= state.linesPerPage && state.line > 0) {
      out.pageFull = true;
      size_t rest = static_cast<size_t>(std::min(start, n));
      while (rest < text.size() && IsWhiteSpace(text[rest])) ++rest;
      out.resumeAt = rest;
      return out;
    }
  }

  if (column > 0) {
    int printed = quillory::PrintTextRun(job, state, text.substr(static_cast<size_t>(start)));
    int ended = PagNewLine(job);
    out.result = printed != PRN_OK ? printed : ended;
  }
  return out;
}

} // namespace

int PagPrintParagraph(PrnJob job, const WCHAR** text, int tabSize, int* pageFull) {
  PagState* state = quillory::PageStateFor(job);
  if (!state) return PRN_ERR_NOT_OPEN;
  int ignored = 0;
  if (!pageFull) pageFull = &ignored;
  *pageFull = 0;
  if (!text) return PRN_ERR_FAILED;

  // The tab size opens the paragraph with that many lines holding a space.
  for (int i = 0; i < tabSize; ++i)
    if (Wrap(job, *state, u" ").result != PRN_OK) break;

  std::u16string_view view = quillory::WideView(*text);
  WrapResult wrapped = Wrap(job, *state, view);
  if (wrapped.pageFull) {
    *pageFull = 1;
    *text += wrapped.resumeAt;
  }
  return wrapped.result;
}
