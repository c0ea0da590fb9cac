#pragma once
// Printing a text document: on a printer that takes plain text through the
// page layer's paragraphs, on a graphical printer as text flowed into the
// page rectangle.
#include <string>

namespace quillory::cli {

// Both return a result code (0 on success) and the number of pages printed.
int PrintTextOnTextPrinter(const std::u16string& text, int* pages);
int PrintTextOnGraphicalPrinter(const std::u16string& text, int* pages);

} // namespace quillory::cli
