/*
 * Turns a page list such as "1-3,5" into ranges, then into page numbers once the document's length
 * is known. The two steps are apart so that bad text can be refused before a file is opened.
 */
#include "tools/quillory/page_ranges.h"

#include <algorithm>
#include <charconv>

namespace quillory::cli {

namespace {

constexpr int kLastPageNumber = 99999;

std::optional<int> PageNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "3x" stops early, and "0", "100000" and an empty text are
  // refused too.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1 || value > kLastPageNumber)
    return std::nullopt;
  return value;
}

} // namespace

std::optional<std::vector<PageRange>> ParsePageRanges(std::string_view text) {
  std::vector<PageRange> ranges;
  if (text.empty()) return std::nullopt;
  // The loop also runs when start equals the size, so "1," yields a last empty item and is
  // refused.
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    const size_t dash = item.find('-');
    PageRange range;
    if (dash == std::string_view::npos) {
      const auto page = PageNumber(item);
      if (!page) return std::nullopt;
      range = {*page, *page};
    } else {
      const auto first = PageNumber(item.substr(0, dash));
      const std::string_view rest = item.substr(dash + 1);
      // "4-" has nothing after the dash and becomes {4, 0}, while "4-0" is refused by PageNumber.
      const auto last = rest.empty() ? std::optional<int>(0) : PageNumber(rest);
      if (!first || !last || (*last != 0 && *last < *first)) return std::nullopt;
      range = {*first, *last};
    }
    ranges.push_back(range);
    start = comma + 1;
  }
  return ranges;
}

std::vector<int> SelectPages(const std::vector<PageRange>& ranges, int pageCount) {
  std::vector<int> pages;
  for (const PageRange& range : ranges) {
    // For 4 pages, {3, 0} gives 3, 4 and {2, 9} gives 2, 3, 4. Overlapping ranges repeat their
    // pages.
    const int last = range.last == 0 ? pageCount : std::min(range.last, pageCount);
    for (int page = range.first; page <= last; ++page) pages.push_back(page);
  }
  return pages;
}

} // namespace quillory::cli
