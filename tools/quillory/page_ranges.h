#pragma once
// The pages a user asks for: "1-3,5", "2", "4-" (to the end).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::cli {

struct PageRange {
  int first = 1;
  int last = 0; // 0: to the last page
};

// The ranges in the order given; nothing when the text is not a list of
// pages and ranges from 1 to 99999 (a range may not run backwards).
std::optional<std::vector<PageRange>> ParsePageRanges(std::string_view text);

// The 1-based pages of a document of `pageCount` pages the ranges select,
// in order; a page past the end is left out (so "5-" of a 3-page file is empty).
std::vector<int> SelectPages(const std::vector<PageRange>& ranges, int pageCount);

} // namespace quillory::cli
