#pragma once
// Small documents made from scratch for the conversion tests, benchmarks and
// seed corpora: a PDF with lines of text on its pages, and a Word 97
// document (a compound file with a WordDocument and a 1Table stream) with
// paragraphs of text.
#include <string>
#include <vector>

namespace quillory::test {

// Each page holds its lines in Helvetica, top to bottom. Text is Latin-1.
std::string MakePdf(const std::vector<std::vector<std::string>>& pages);

// Paragraphs of Windows-1252 text; `encrypted` sets the document's
// "encrypted" flag (its text stays readable, as no reader should try).
std::string MakeWordDocument(const std::vector<std::string>& paragraphs, bool encrypted = false);

} // namespace quillory::test
