#pragma once
// Printing a report markup file (".htm") through the renderer.
#include <string>

namespace quillory::cli {

// True for a file named ".htm" or ".html", or one whose text starts with an
// "<html" tag.
bool LooksLikeReport(const std::string& path, const std::string& bytes);

// Prints the report on the configured printer. On failure says on standard
// error what failed and returns false.
bool PrintReport(const std::string& path, int* pages);

} // namespace quillory::cli
