// A text file split into lines block by block gives the same lines whatever
// the block size: the first byte picks the size, the rest is the text.
#include "tovaro/core/text_file_printer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t block = 1 + data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  quillory::tovaro::TextLineSplitter whole;
  std::vector<std::string> expected = whole.Feed(text);
  expected.push_back(whole.Finish());

  quillory::tovaro::TextLineSplitter pieces;
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size(); at += block)
    for (std::string& line : pieces.Feed(text.substr(at, block))) lines.push_back(std::move(line));
  lines.push_back(pieces.Finish());

  size_t bytes = 0;
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n\a") != std::string::npos) __builtin_trap(); // a break inside a line
    bytes += line.size();
  }
  if (lines != expected || bytes > text.size()) __builtin_trap();
  return 0;
}
