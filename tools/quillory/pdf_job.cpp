#include "tools/quillory/pdf_job.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace quillory::cli {

namespace {

// A temporary file that is removed when it goes.
class TemporaryPicture {
public:
  TemporaryPicture() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return; // TMPDIR names no folder
    path_ = (folder / "quillory-pdf-page-XXXXXX").string();
    const int fd = ::mkstemp(path_.data());
    if (fd < 0)
      path_.clear();
    else
      ::close(fd);
  }
  ~TemporaryPicture() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryPicture(const TemporaryPicture&) = delete;
  TemporaryPicture& operator=(const TemporaryPicture&) = delete;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// poppler reports on standard error unless told otherwise.
void QuietPoppler(const std::string&, void*) {}

} // namespace

PdfFile::PdfFile() = default;
PdfFile::~PdfFile() = default;
PdfFile::PdfFile(PdfFile&&) noexcept = default;
PdfFile& PdfFile::operator=(PdfFile&&) noexcept = default;

bool PdfFile::Open(const std::string& path, std::string* reason) {
  poppler::set_debug_error_function(&QuietPoppler, nullptr);
  document_.reset(poppler::document::load_from_file(path));
  if (!document_) {
    *reason = "it is not a PDF that can be read (damaged)";
    return false;
  }
  if (document_->is_locked()) {
    document_.reset();
    *reason = "the PDF needs a password";
    return false;
  }
  if (document_->pages() < 1) {
    document_.reset();
    *reason = "the PDF has no pages";
    return false;
  }
  return true;
}

int PdfFile::pageCount() const { return document_ ? document_->pages() : 0; }

int PdfFile::Print(PrnJob job, const std::vector<int>& pageNumbers, const PictureOptions& options, bool fit,
                   int* pages) const {
  if (!document_) return PRN_ERR_FAILED;
  PrnPrintCap cap{};
  int pageWidth = 0, pageHeight = 0;
  if (PrnGetPrintCap(job, &cap) != PRN_OK || PrnGetPageExtent(job, &pageWidth, &pageHeight) != PRN_OK ||
      pageWidth <= 0 || pageHeight <= 0)
    return PRN_ERR_FAILED;
  const double xDpi = cap.xResolution > 0 ? cap.xResolution : 203;
  const double yDpi = cap.yResolution > 0 ? cap.yResolution : xDpi;
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_paper_color(0xFFFFFFFF);
  for (const int number : pageNumbers) {
    std::unique_ptr<poppler::page> page(document_->create_page(number - 1));
    if (!page) return PRN_ERR_FAILED;
    const poppler::rectf box = page->page_rect(poppler::media_box);
    if (box.width() <= 0 || box.height() <= 0) return PRN_ERR_FAILED;
    // Dots the page takes at the printer's resolution, then the scale that
    // fits it to the printable width (and height, with fit); never larger.
    double scale = std::min(1.0, pageWidth / (box.width() / 72.0 * xDpi));
    if (fit) scale = std::min(scale, pageHeight / (box.height() / 72.0 * yDpi));
    const poppler::image image = renderer.render_page(page.get(), xDpi * scale, yDpi * scale);
    if (!image.is_valid()) return PRN_ERR_FAILED;
    TemporaryPicture picture;
    if (picture.path().empty() || !image.save(picture.path(), "png")) return PRN_ERR_FAILED;
    PictureOptions own = options;
    own.width = own.height = -1; // rendered at the size it prints at
    own.fit = false;
    if (int result = PrintPicture(job, picture.path(), own, pages); result != PRN_OK) return result;
  }
  return PRN_OK;
}

} // namespace quillory::cli
