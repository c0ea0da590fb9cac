/*
 * Sets up layout on an open job and prints one copy through it. Open builds either the character
 * set of measurer and painter or the dot set, and painter() and pages() tell by textPainter_ which
 * one is in use.
 */
#include "vellum/print/job_pages.h"

#include "vellum/layout/page_layout.h"
#include "vellum/paint/font_selector.h"
#include "vellum/paint/printer_measurer.h"
#include "vellum/paint/printer_painter.h"
#include "vellum/paint/text_painter.h"

namespace quillory::vellum {

// Defined here because the header only declares the painter and font types, and unique_ptr needs
// them complete to delete them.
JobPages::JobPages() = default;
JobPages::~JobPages() = default;

int JobPages::Open(PrnJob job, bool pageLayer) {
  if (pageLayer) {
    // Starting from zero makes an extent the call leaves unset count as no page.
    int columns = 0, lines = 0;
    PagGetPageExtent(job, &columns, &lines);
    if (columns <= 0 || lines <= 0) return PRN_ERR_FAILED;
    settings_ = CharacterLayout(columns, lines);
    measurer_ = std::make_unique<CharacterMeasurer>();
    textPainter_ = std::make_unique<TextPainter>(job, columns, lines);
    return PRN_OK;
  }
  int width = 0, height = 0;
  PrnGetPageExtent(job, &width, &height);
  if (width <= 0 || height <= 0) return PRN_ERR_FAILED;
  PrnPrintCap cap{};
  PrnGetPrintCap(job, &cap);
  settings_ = GraphicalLayout(width, height, static_cast<int>(cap.xResolution));
  // Created before the measurer and the painter, which share it, and by member order destroyed
  // after both.
  fonts_ = std::make_unique<FontSelector>(job);
  measurer_ = std::make_unique<PrinterMeasurer>(job, *fonts_);
  printerPainter_ = std::make_unique<PrinterPainter>(job, *fonts_);
  return PRN_OK;
}

// Needs a successful Open; before that both painters are null.
PageSink& JobPages::painter() {
  if (textPainter_) return *textPainter_;
  return *printerPainter_;
}

int JobPages::pages() const {
  if (textPainter_) return textPainter_->pages();
  return printerPainter_ ? printerPainter_->pages() : 0;
}

int PrintOnJob(PrnJob job, bool pageLayer, const DocumentFrame& frame, BlockSource& body, int* pages) {
  JobPages target;
  if (int result = target.Open(job, pageLayer); result != PRN_OK) return result;
  PageLayout layout(target.measurer(), target.settings(), frame, target.painter());
  // Pages are counted even when Run fails, so those already ended are reported.
  const int result = layout.Run(body);
  *pages += target.pages();
  return result;
}

} // namespace quillory::vellum
