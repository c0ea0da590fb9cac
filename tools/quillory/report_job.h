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

// Which printer the configuration names and how it is reached.
std::string DescribePrinter();

// The words for a renderer result, as the application shows them.
const char* RendererResultText(int result);

} // namespace quillory::cli
