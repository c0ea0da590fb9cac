// libFuzzer target: any text as a --pages list is refused or gives ranges
// that select only pages of the document, in the order asked.
#include "tools/quillory/page_ranges.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto ranges = quillory::cli::ParsePageRanges(text);
  if (!ranges) return 0;
  if (ranges->empty()) __builtin_trap();
  for (const auto& range : *ranges)
    if (range.first < 1 || (range.last != 0 && range.last < range.first)) __builtin_trap();
  for (int page : quillory::cli::SelectPages(*ranges, 7))
    if (page < 1 || page > 7) __builtin_trap();
  return 0;
}
