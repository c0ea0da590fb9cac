#pragma once
// A PDF document's text, page after page, with a form feed between pages.
// Run in a program of its own (quillory-pdf-text), so a document that trips
// up the PDF library costs that program, never the server.
#include <string>

namespace quillory::server {

enum class PdfTextResult {
  Ok = 0,
  Damaged = 2,       // not a PDF, or one that cannot be read
  NeedsPassword = 3, // opening it needs a password
  CopyForbidden = 4, // encrypted, and its owner forbids taking its text
};

// The text as UTF-8.
PdfTextResult ExtractPdfText(const std::string& path, std::string* text);

} // namespace quillory::server
