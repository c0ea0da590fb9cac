#pragma once
// The PDF reader the command line loads as a plug-in ("quillory-pdf"), so
// that only a print of a PDF maps poppler. A plain C interface: a document
// handle, its page count, and one page rendered to a PNG file.
#include <stdint.h>

extern "C" {
typedef struct QyPdfDocument QyPdfDocument;

// Opens the file; null with the reason (UTF-8, NUL-terminated, cut to fit).
typedef QyPdfDocument* (*QyPdfOpenFunction)(const char* path, char* reason, int capacity);
typedef int (*QyPdfPageCountFunction)(const QyPdfDocument* document);
// Renders the 1-based page at xDpi x yDpi, made smaller to fit pageWidth
// dots across (and pageHeight down, with fit), never larger, and writes it
// to pngPath. A print manager result code.
typedef int (*QyPdfRenderPageFunction)(const QyPdfDocument* document, int number, double xDpi, double yDpi,
                                       int pageWidth, int pageHeight, int fit, const char* pngPath);
typedef void (*QyPdfCloseFunction)(QyPdfDocument* document);
}

namespace quillory::cli {
inline constexpr const char* kPdfLibrary = "quillory-pdf";
} // namespace quillory::cli
