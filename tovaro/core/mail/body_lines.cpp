/*
 * Collects characters into a line until a line feed, so n line feeds give n + 1 lines and an empty
 * body gives one empty line.
 */
#include "tovaro/core/mail/body_lines.h"

namespace quillory::tovaro::mail {

std::vector<std::u16string> BodyLines(std::u16string_view body) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (char16_t c : body) {
    if (c == u'\n') {
      lines.push_back(std::move(line));
      // A moved-from string has an unspecified value; clear makes it empty for the next line.
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

} // namespace quillory::tovaro::mail
