// quillory-pdf-text: writes a PDF document's text to standard output, pages
// apart by form feeds. The conversion server runs it for each PDF it converts.
// Exit status: 0 the text was written, 2 not a readable PDF, 3 the document
// needs a password, 4 its owner forbids taking its text, 1 a usage error.
#include "server/pdf_text.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts("usage: quillory-pdf-text FILE.pdf\n"
              "Writes the document's text (UTF-8) to standard output, a form feed between pages.\n"
              "Exit status: 0 done, 2 not a readable PDF, 3 needs a password, 4 copying its text is forbidden.");
    return 0;
  }
  if (argc != 2) {
    std::fputs("usage: quillory-pdf-text FILE.pdf (see --help)\n", stderr);
    return 1;
  }
  std::string text;
  const auto result = quillory::server::ExtractPdfText(argv[1], &text);
  switch (result) {
  case quillory::server::PdfTextResult::Ok: break;
  case quillory::server::PdfTextResult::Damaged:
    std::fprintf(stderr, "quillory-pdf-text: %s: not a readable PDF document\n", argv[1]);
    return 2;
  case quillory::server::PdfTextResult::NeedsPassword:
    std::fprintf(stderr, "quillory-pdf-text: %s: the document needs a password\n", argv[1]);
    return 3;
  case quillory::server::PdfTextResult::CopyForbidden:
    std::fprintf(stderr, "quillory-pdf-text: %s: the document is encrypted and forbids taking its text\n", argv[1]);
    return 4;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) return 1;
  return 0;
}
