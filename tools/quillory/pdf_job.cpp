/*
 * Prints PDF pages by having the reader plug-in render each to a temporary PNG, which PrintPicture
 * then sends to the job. Open must succeed before Print can do anything; it loads the plug-in's
 * functions once and keeps the document handle. PdfFile owns that handle and closes it through the
 * same plug-in, while the function table is shared by all PdfFile objects.
 */
#include "tools/quillory/pdf_job.h"

#include "platform/loader.h"
#include "tools/quillory/pdf_pages.h"

#include <unistd.h>

#include <filesystem>

namespace quillory::cli {

namespace {

// A temporary file that is removed when it goes.
class TemporaryPicture {
public:
  // An empty path stands for failure, as a constructor has no result; Print tests it before
  // rendering.
  TemporaryPicture() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return; // TMPDIR names no folder
    path_ = (folder / "quillory-pdf-page-XXXXXX").string();
    // mkstemp creates the file and writes its real name over the X's. Only the name is needed, so
    // the descriptor is closed at once and the renderer writes to the path.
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

} // namespace

// The PDF reader's entries, loaded with the first PDF of the process.
struct PdfFile::Reader {
  QyPdfOpenFunction open = nullptr;
  QyPdfPageCountFunction pageCount = nullptr;
  QyPdfRenderPageFunction renderPage = nullptr;
  QyPdfCloseFunction close = nullptr;

  static const Reader* Load() {
    // The static runs this once, so a plug-in that failed to load is not tried again in this
    // process.
    static const Reader reader = [] {
      Reader loaded;
      if (QyLibrary library = qyLoadLibrary(kPdfLibrary)) {
        loaded.open = reinterpret_cast<QyPdfOpenFunction>(qyGetProcAddress(library, "QyPdfOpen"));
        loaded.pageCount = reinterpret_cast<QyPdfPageCountFunction>(qyGetProcAddress(library, "QyPdfPageCount"));
        loaded.renderPage = reinterpret_cast<QyPdfRenderPageFunction>(qyGetProcAddress(library, "QyPdfRenderPage"));
        loaded.close = reinterpret_cast<QyPdfCloseFunction>(qyGetProcAddress(library, "QyPdfClose"));
      }
      return loaded;
    }();
    // A plug-in that lacks even one of the four functions counts as not loaded, so callers need no
    // test of single pointers.
    return reader.open && reader.pageCount && reader.renderPage && reader.close ? &reader : nullptr;
  }
};

PdfFile::PdfFile() = default;
PdfFile::~PdfFile() { Close(); }
// The source gives up its handle, or both destructors would close the same document. The reader
// table is static and may be shared.
PdfFile::PdfFile(PdfFile&& other) noexcept : reader_(other.reader_), document_(other.document_) {
  other.document_ = nullptr;
}
PdfFile& PdfFile::operator=(PdfFile&& other) noexcept {
  if (this != &other) {
    // The document held so far is closed through its own reader before both fields are replaced.
    Close();
    reader_ = other.reader_;
    document_ = other.document_;
    other.document_ = nullptr;
  }
  return *this;
}

void PdfFile::Close() {
  if (document_ && reader_) reader_->close(document_);
  document_ = nullptr;
}

// An object can be opened again: the earlier document is closed first, and after a failure none is
// open, so pageCount returns 0.
bool PdfFile::Open(const std::string& path, std::string* reason) {
  Close();
  reader_ = Reader::Load();
  if (!reader_) {
    char searched[4096] = "";
    qyLibrarySearchPath(searched, sizeof searched);
    *reason = std::string("the PDF reader ") + kPdfLibrary + ".so cannot be loaded (searched " + searched + ")";
    return false;
  }
  char why[256] = "";
  document_ = reader_->open(path.c_str(), why, sizeof why);
  if (!document_) {
    *reason = why;
    return false;
  }
  return true;
}

int PdfFile::pageCount() const { return document_ ? reader_->pageCount(document_) : 0; }

int PdfFile::Print(PrnJob job, const std::vector<int>& pageNumbers, const PictureOptions& options, bool fit,
                   int* pages) const {
  if (!document_) return PRN_ERR_FAILED;
  PrnPrintCap cap{};
  int pageWidth = 0, pageHeight = 0;
  if (PrnGetPrintCap(job, &cap) != PRN_OK || PrnGetPageExtent(job, &pageWidth, &pageHeight) != PRN_OK ||
      pageWidth <= 0 || pageHeight <= 0)
    return PRN_ERR_FAILED;
  // A driver that reports no resolution is taken as 203 dots per inch across, and the vertical
  // value falls back to the horizontal one.
  const double xDpi = cap.xResolution > 0 ? cap.xResolution : 203;
  const double yDpi = cap.yResolution > 0 ? cap.yResolution : xDpi;
  for (const int number : pageNumbers) {
    // Made inside the loop, so each page's file is removed before the next page is rendered.
    TemporaryPicture picture;
    if (picture.path().empty()) return PRN_ERR_FAILED;
    if (int result = reader_->renderPage(document_, number, xDpi, yDpi, pageWidth, pageHeight, fit ? 1 : 0,
                                         picture.path().c_str());
        result != PRN_OK)
      return result;
    // A copy, since the caller's size and fit were meant for the original; fit has already been
    // applied by renderPage and must not scale the picture twice.
    PictureOptions own = options;
    own.width = own.height = -1; // rendered at the size it prints at
    own.fit = false;
    if (int result = PrintPicture(job, picture.path(), own, pages); result != PRN_OK) return result;
  }
  return PRN_OK;
}

} // namespace quillory::cli
