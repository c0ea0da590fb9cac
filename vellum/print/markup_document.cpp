/*
 * Scans a markup file once for its frame, then reopens it for each print or check. Open must come
 * first, as it sets the path, the parse options and the frame that the other methods use.
 */
#include "vellum/print/markup_document.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "vellum/print/host_file.h"
#include "vellum/print/job_pages.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace quillory::vellum {

// For a file in /docs, "logo.png" gives /docs/logo.png if that exists, else what HostPath makes of
// "logo.png". An empty src gives an empty path.
std::string ResolveImagePath(std::u16string_view src, const std::string& folder) {
  if (src.empty()) return {};
  if (src.front() == u'/') return ToUtf8(src);
  if (src.front() == u'\\') return HostPath(src);
  // With an error code, exists() reports failure as false instead of throwing.
  std::error_code ec;
  std::filesystem::path beside = std::filesystem::path(folder) / ToUtf8(src);
  if (!folder.empty() && std::filesystem::exists(beside, ec)) return beside.string();
  return HostPath(src);
}

int MarkupDocument::Open(std::u16string_view path) {
  hostPath_ = HostPath(path);
  File file = OpenRegularFile(hostPath_);
  if (!file) return kPrintCannotOpenFile;
  const std::string folder = std::filesystem::path(hostPath_).parent_path().string();
  // The folder is captured by value because parse_ keeps this callback after Open returns.
  parse_.resolveImagePath = [folder](std::u16string_view src) { return ResolveImagePath(src, folder); };
  ByteReader reader(std::move(file));
  frame_ = ScanDocumentFrame(reader, parse_);
  // Checked before hasContent, so a failed read is not reported as an empty document.
  if (reader.failed()) return kPrintCannotOpenFile;
  return frame_.hasContent ? kPrintOk : kPrintNothingToPrint;
}

int MarkupDocument::PrintOn(PrnJob job, bool pageLayer, int* pages) const {
  File file = OpenRegularFile(hostPath_);
  if (!file) return PRN_ERR_FAILED;
  ByteReader reader(std::move(file));
  MarkupBody body(reader, parse_);
  return PrintOnJob(job, pageLayer, frame_, body, pages);
}

bool MarkupDocument::FindUnprintable(bool characterCells, const PictureCheck& readable,
                                     std::vector<UnprintableElement>* found) const {
  FindUnprintableElements(frame_.header, characterCells, readable, found);
  FindUnprintableElements(frame_.footer, characterCells, readable, found);
  File file = OpenRegularFile(hostPath_);
  // The findings from the header and footer are already in the list when this returns false.
  if (!file) return false;
  ByteReader reader(std::move(file));
  MarkupBody body(reader, parse_);
  FindUnprintableElements(body, characterCells, readable, found);
  return !reader.failed();
}

} // namespace quillory::vellum
