#pragma once
// Laying out on an open job: the page in the job's units, a measurer that
// asks the printer, and the painter that takes each page as it is laid out.
// A graphical printer (a job of the print manager) is laid out in dots; a
// printer that takes text (a job of the page layer) in characters and lines.
#include "pressmark/pressmark.h"
#include "vellum/document/document.h"
#include "vellum/layout/display_list.h"
#include "vellum/layout/measurer.h"

#include <memory>

namespace quillory::vellum {

class FontSelector;
class PrinterPainter;
class TextPainter;

class JobPages {
public:
  JobPages();
  ~JobPages();
  JobPages(const JobPages&) = delete;
  JobPages& operator=(const JobPages&) = delete;

  // Reads the page of the job. 0, or PRN_ERR_FAILED when the job reports no
  // page to lay out on.
  int Open(PrnJob job, bool pageLayer);

  const LayoutSettings& settings() const { return settings_; }
  Measurer& measurer() { return *measurer_; }
  PageSink& painter();
  int pages() const; // pages painted so far

private:
  LayoutSettings settings_;
  std::unique_ptr<FontSelector> fonts_;
  std::unique_ptr<Measurer> measurer_;
  std::unique_ptr<PrinterPainter> printerPainter_;
  std::unique_ptr<TextPainter> textPainter_;
};

// Lays the document out page by page on the job and paints it. Adds the
// pages it ended to *pages; returns 0 or the print manager's result of the
// call that failed.
int PrintOnJob(PrnJob job, bool pageLayer, const DocumentFrame& frame, BlockSource& body, int* pages);

} // namespace quillory::vellum
