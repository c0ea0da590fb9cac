#include "vellum/print/markup_document.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "vellum/layout/page_layout.h"
#include "vellum/paint/font_selector.h"
#include "vellum/paint/printer_measurer.h"
#include "vellum/paint/printer_painter.h"
#include "vellum/paint/text_painter.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace quillory::vellum {

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File OpenRegularFile(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return File(nullptr, &std::fclose);
  return File(std::fopen(path.c_str(), "rb"), &std::fclose);
}

std::string HostPath(std::u16string_view devicePath) {
  std::u16string terminated(devicePath);
  char buffer[4096];
  int n = qyResolvePathW(terminated.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

int PrintOnGraphicalPrinter(PrnJob job, const DocumentFrame& frame, BlockSource& body, int* pages) {
  int width = 0, height = 0;
  PrnGetPageExtent(job, &width, &height);
  if (width <= 0 || height <= 0) return PRN_ERR_FAILED;
  PrnPrintCap cap{};
  PrnGetPrintCap(job, &cap);
  const LayoutSettings settings = GraphicalLayout(width, height, static_cast<int>(cap.xResolution));
  FontSelector fonts(job);
  PrinterMeasurer measurer(job, fonts);
  PrinterPainter painter(job, fonts);
  PageLayout layout(measurer, settings, frame, painter);
  const int result = layout.Run(body);
  *pages += painter.pages();
  return result;
}

int PrintOnTextPrinter(PrnJob job, const DocumentFrame& frame, BlockSource& body, int* pages) {
  int columns = 0, lines = 0;
  PagGetPageExtent(job, &columns, &lines);
  if (columns <= 0 || lines <= 0) return PRN_ERR_FAILED;
  const LayoutSettings settings = CharacterLayout(columns, lines);
  CharacterMeasurer measurer;
  TextPainter painter(job, columns, lines);
  PageLayout layout(measurer, settings, frame, painter);
  const int result = layout.Run(body);
  *pages += painter.pages();
  return result;
}

} // namespace

int RendererResult(int printerResult) {
  if (printerResult == PRN_OK) return kPrintOk;
  if (printerResult >= PRN_STATUS_OFFLINE && printerResult <= PRN_STATUS_CANCELLED) return printerResult;
  return kPrintConnectionError;
}

std::string ResolveImagePath(std::u16string_view src, const std::string& folder) {
  if (src.empty()) return {};
  if (src.front() == u'/') return ToUtf8(src);
  if (src.front() == u'\\') return HostPath(src);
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
  parse_.resolveImagePath = [folder](std::u16string_view src) { return ResolveImagePath(src, folder); };
  ByteReader reader(std::move(file));
  frame_ = ScanDocumentFrame(reader, parse_);
  if (reader.failed()) return kPrintCannotOpenFile;
  return frame_.hasContent ? kPrintOk : kPrintNothingToPrint;
}

int MarkupDocument::PrintOn(PrnJob job, bool pageLayer, int* pages) const {
  File file = OpenRegularFile(hostPath_);
  if (!file) return PRN_ERR_FAILED;
  ByteReader reader(std::move(file));
  MarkupBody body(reader, parse_);
  return pageLayer ? PrintOnTextPrinter(job, frame_, body, pages) : PrintOnGraphicalPrinter(job, frame_, body, pages);
}

} // namespace quillory::vellum
