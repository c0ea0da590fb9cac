#pragma once
// Printing a plain-text file line by line through the report builder.
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro {

// Splits text read in blocks into lines. A line ends at a line feed, a
// carriage return or a bell character; a carriage return or line feed right
// after that character belongs to the same break, even when the block ends
// between them. Text after the last break waits for the next block.
class TextLineSplitter {
public:
  // The lines that end in this block, without their breaks.
  std::vector<std::string> Feed(std::string_view block);
  // What follows the last break (possibly empty).
  std::string Finish();

private:
  std::string pending_;
  bool afterBreak_ = false; // the last byte seen ended a line
};

// Prints the file (a host path or a device path): one report text per
// line, converted from the device's code page, the text after the last
// break included. A file that cannot be opened prints and shows nothing.
void PrintTextFile(const std::string& path);

} // namespace quillory::tovaro
