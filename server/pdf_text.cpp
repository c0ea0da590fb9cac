#include "server/pdf_text.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>

namespace quillory::server {

namespace {
void Quiet(const std::string&, void*) {}
} // namespace

PdfTextResult ExtractPdfText(const std::string& path, std::string* text) {
  poppler::set_debug_error_function(Quiet, nullptr);
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
  if (!document) return PdfTextResult::Damaged;
  // A locked document answers nothing else safely: ask this first.
  if (document->is_locked()) return PdfTextResult::NeedsPassword;
  if (document->is_encrypted() && !document->has_permission(poppler::perm_copy)) return PdfTextResult::CopyForbidden;
  const int pages = document->pages();
  if (pages <= 0) return PdfTextResult::Damaged;
  for (int i = 0; i < pages; ++i) {
    if (i > 0) *text += '\f';
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) continue;
    poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    // The library ends a page with its own form feed and blank lines; each
    // page here ends with one line end, and pages are joined by form feeds.
    while (!utf8.empty() && (utf8.back() == '\f' || utf8.back() == '\n' || utf8.back() == ' ')) utf8.pop_back();
    text->append(utf8.begin(), utf8.end());
    if (!utf8.empty()) *text += '\n';
  }
  return PdfTextResult::Ok;
}

} // namespace quillory::server
