/*
 * Cuts the text of an mbox file into messages and takes the quoting off their lines. SplitMbox
 * copies no text: it returns offsets and lengths that hold for the very bytes it was given.
 * Quoting must be undone afterwards, on one message's piece, because unquoting the whole file
 * first would shift the offsets and could turn quoted body lines into separators.
 */
#include "tovaro/core/mail/mbox_format.h"

#include <ctime>

namespace quillory::tovaro::mail {

namespace {

bool IsFromLine(std::string_view mbox, size_t at) { return mbox.compare(at, 5, "From ") == 0; }

// The date asctime writes, at the end of a "From sender date" line.
std::optional<int64_t> FromLineTime(std::string_view line) {
  // The date is what follows the second space, so a sender that itself contains a space makes the
  // parse fail and the message has no received time.
  const size_t sender = line.find(' ');
  if (sender == std::string_view::npos) return std::nullopt;
  const size_t date = line.find(' ', sender + 1);
  if (date == std::string_view::npos) return std::nullopt;
  std::string text(line.substr(date + 1));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  std::tm parts{};
  const char* end = strptime(text.c_str(), "%a %b %d %H:%M:%S %Y", &parts);
  if (!end) return std::nullopt;
  // -1 lets mktime work out whether summer time applies; the 0 left by the initializer would claim
  // standard time. The date is read as local time.
  parts.tm_isdst = -1;
  const std::time_t t = std::mktime(&parts);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(t);
}

} // namespace

std::vector<MboxMessage> SplitMbox(std::string_view mbox) {
  std::vector<MboxMessage> messages;
  size_t line = 0;
  bool afterEmpty = true; // the start of the file counts as after an empty line
  while (line < mbox.size()) {
    size_t end = mbox.find('\n', line);
    const size_t next = end == std::string_view::npos ? mbox.size() : end + 1;
    if (afterEmpty && IsFromLine(mbox, line)) {
      if (!messages.empty()) {
        // The empty line before "From " belongs to the separator.
        size_t stop = line;
        // The checks against offset keep the length from going below zero: in "From a\n\nFrom b"
        // the first message starts at 7 and the next line at 8, so stop falls to 7 and the length
        // is 0. The second step removes the '\r' of a CRLF ending.
        if (stop > messages.back().offset && mbox[stop - 1] == '\n') --stop;
        if (stop > messages.back().offset && mbox[stop - 1] == '\r') --stop;
        messages.back().length = stop - messages.back().offset;
      }
      // The length first runs to the end of the file and is shortened when the next separator
      // turns up, so the last message keeps any empty line at its end.
      messages.push_back({next, mbox.size() - next, FromLineTime(mbox.substr(line, next - line))});
    }
    std::string_view content = mbox.substr(line, next - line);
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.remove_suffix(1);
    afterEmpty = content.empty();
    line = next;
  }
  return messages;
}

std::string UnquoteFromLines(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  size_t line = 0;
  while (line < message.size()) {
    size_t end = message.find('\n', line);
    const size_t next = end == std::string_view::npos ? message.size() : end + 1;
    size_t quotes = line;
    while (quotes < next && message[quotes] == '>') ++quotes;
    // ">>From x" becomes ">From x", while "> From x" stays as it is. A last line of nothing but
    // '>' leaves quotes at the end of the text, a position compare accepts.
    if (quotes > line && message.compare(quotes, 5, "From ") == 0)
      out.append(message.substr(line + 1, next - line - 1));
    else
      out.append(message.substr(line, next - line));
    line = next;
  }
  return out;
}

} // namespace quillory::tovaro::mail
