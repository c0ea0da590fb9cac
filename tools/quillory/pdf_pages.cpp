// The PDF reader plug-in: poppler opens the document and renders its pages.
#include "tools/quillory/pdf_pages.h"

#include "pressmark/pressmark.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

// The handle callers hold without seeing inside it, so poppler's C++ types stay within the
// plug-in.
struct QyPdfDocument {
  std::unique_ptr<poppler::document> document;
};

namespace {

// poppler reports on standard error unless told otherwise.
void QuietPoppler(const std::string&, void*) {}

// strncpy writes no terminator when the text fills the buffer, so the last byte is set by hand.
// With a capacity of 8, seven characters are kept.
void CopyReason(const char* text, char* reason, int capacity) {
  if (!reason || capacity <= 0) return;
  std::strncpy(reason, text, static_cast<size_t>(capacity) - 1);
  reason[capacity - 1] = 0;
}

} // namespace

#define QY_PDF_EXPORT extern "C" __attribute__((visibility("default")))

QY_PDF_EXPORT QyPdfDocument* QyPdfOpen(const char* path, char* reason, int capacity) {
  poppler::set_debug_error_function(&QuietPoppler, nullptr);
  // A null path becomes an empty one, because load_from_file takes a string and cannot be given
  // null.
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path ? path : ""));
  if (!document) {
    CopyReason("it is not a PDF that can be read (damaged)", reason, capacity);
    return nullptr;
  }
  // Asked before the pages are counted, as a locked document has to be unlocked before its content
  // can be used.
  if (document->is_locked()) {
    CopyReason("the PDF needs a password", reason, capacity);
    return nullptr;
  }
  if (document->pages() < 1) {
    CopyReason("the PDF has no pages", reason, capacity);
    return nullptr;
  }
  auto handle = std::make_unique<QyPdfDocument>();
  handle->document = std::move(document);
  // Ownership passes to the caller, who gives it back through QyPdfClose.
  return handle.release();
}

QY_PDF_EXPORT int QyPdfPageCount(const QyPdfDocument* document) {
  return document && document->document ? document->document->pages() : 0;
}

QY_PDF_EXPORT int QyPdfRenderPage(const QyPdfDocument* document, int number, double xDpi, double yDpi, int pageWidth,
                                  int pageHeight, int fit, const char* pngPath) {
  if (!document || !document->document || !pngPath) return PRN_ERR_FAILED;
  // poppler counts pages from 0, so page 1 here is its page 0.
  std::unique_ptr<poppler::page> page(document->document->create_page(number - 1));
  if (!page) return PRN_ERR_FAILED;
  // The box is in points, 72 to the inch. It is tested for a positive size because both sides are
  // divisors below.
  const poppler::rectf box = page->page_rect(poppler::media_box);
  if (box.width() <= 0 || box.height() <= 0) return PRN_ERR_FAILED;
  // Dots the page takes at the printer's resolution, then the scale that
  // fits it to the printable width (and height, with fit); never larger.
  double scale = std::min(1.0, pageWidth / (box.width() / 72.0 * xDpi));
  // A page 612 x 792 points at 203 dpi takes 1725.5 x 2233 dots. For a width of 832 the scale is
  // about 0.482; with fit and a height of 600 it falls to about 0.269, the smaller of the two.
  if (fit) scale = std::min(scale, pageHeight / (box.height() / 72.0 * yDpi));
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_paper_color(0xFFFFFFFF);
  // The scale lowers the resolution asked for, so poppler draws the page at its final size and no
  // finished image has to be shrunk.
  const poppler::image image = renderer.render_page(page.get(), xDpi * scale, yDpi * scale);
  if (!image.is_valid() || !image.save(pngPath, "png")) return PRN_ERR_FAILED;
  return PRN_OK;
}

// The unique_ptr takes the handle back and deletes it with its document; null does nothing.
QY_PDF_EXPORT void QyPdfClose(QyPdfDocument* document) { std::unique_ptr<QyPdfDocument> owner(document); }
