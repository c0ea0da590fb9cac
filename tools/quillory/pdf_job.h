#pragma once
// Printing a PDF: each page rendered by poppler at the printer's resolution
// (made smaller to fit the printable width, or the whole page with fit),
// halftoned like a picture, one printer page per PDF page. poppler is in a
// plug-in loaded with the first PDF, so other prints never map it.
#include "pressmark/pressmark.h"
#include "tools/quillory/image_job.h"
#include "tools/quillory/pdf_pages.h"

#include <memory>
#include <string>
#include <vector>

namespace quillory::cli {

class PdfFile {
public:
  PdfFile();
  ~PdfFile();
  PdfFile(PdfFile&&) noexcept;
  PdfFile& operator=(PdfFile&&) noexcept;

  // Opens the file; false with the reason (not a readable PDF, locked by a
  // password, the PDF reader cannot be loaded).
  bool Open(const std::string& path, std::string* reason);
  int pageCount() const;

  // Prints the given 1-based pages, each on a page of its own; adds the pages
  // ended to *pages. A result code.
  int Print(PrnJob job, const std::vector<int>& pageNumbers, const PictureOptions& options, bool fit,
            int* pages) const;

private:
  struct Reader;
  void Close();

  const Reader* reader_ = nullptr;
  QyPdfDocument* document_ = nullptr;
};

} // namespace quillory::cli
