/*
 * Turns plain text into markup in two steps: it splits the text into lines and drops blank ones at
 * both ends, then writes paragraphs, line breaks and page breaks, escaping text and title on the
 * way.
 */
#include "server/word_markup.h"

#include "vellum/markup/markup_escape.h"

#include <vector>

namespace quillory::server {

std::string EscapeMarkup(std::string_view text) { return vellum::EscapeMarkupText(text); }

std::string MarkupFromText(std::string_view text, std::string_view title) {
  std::vector<std::string_view> lines;
  // The bound includes text.size(), so an empty text, or one ending in a newline, still gives a
  // last empty line.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  // A form feed is not blank here, so a page break at either end survives the trimming.
  auto blank = [](std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; };
  size_t first = 0, last = lines.size();
  while (first < last && blank(lines[first])) ++first;
  while (last > first && blank(lines[last - 1])) --last;

  std::string markup = "<html><head><title>" + EscapeMarkup(title) + "</title></head><body>";
  for (size_t i = first; i < last; ++i) {
    std::string_view line = lines[i];
    for (size_t feed = line.find('\f'); feed != std::string_view::npos; feed = line.find('\f')) {
      if (!blank(line.substr(0, feed))) markup += "<p>" + EscapeMarkup(line.substr(0, feed)) + "</p>";
      markup += "<pagebreak>";
      line = line.substr(feed + 1);
    }
    if (blank(line)) {
      // Tests the whole original line: "A" and a form feed give a paragraph and a page break, with
      // no line break for the empty rest.
      if (lines[i].find('\f') == std::string_view::npos) markup += "<br>";
      continue;
    }
    markup += "<p>" + EscapeMarkup(line) + "</p>";
  }
  markup += "</body></html>";
  return markup;
}

} // namespace quillory::server
