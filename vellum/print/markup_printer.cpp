#include "vellum/print/markup_printer.h"

#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "vellum/layout/page_layout.h"
#include "vellum/markup/markup_parser.h"
#include "vellum/paint/font_selector.h"
#include "vellum/paint/printer_measurer.h"
#include "vellum/paint/printer_painter.h"
#include "vellum/paint/text_painter.h"
#include "vellum/print/print_options.h"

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

// One job on the printer: opened for a graphical printer or for text, laid
// out in the matching units, closed at the end.
class PrintJob {
public:
  explicit PrintJob(bool graphical) : graphical_(graphical) {}
  ~PrintJob() { Close(); }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  int Open() {
    int result = graphical_ ? PrnOpenByConfig(&job_) : PagOpenByConfig(&job_);
    if (result != PRN_OK) {
      Close(); // a failed open may still hand back a job to release
      return result;
    }
    if (graphical_) {
      int width = 0, height = 0;
      PrnGetPageExtent(job_, &width, &height);
      PrnPrintCap cap{};
      PrnGetPrintCap(job_, &cap);
      if (width <= 0 || height <= 0) return PRN_ERR_FAILED;
      settings_ = GraphicalLayout(width, height, static_cast<int>(cap.xResolution));
      fonts_ = std::make_unique<FontSelector>(job_);
      measurer_ = std::make_unique<PrinterMeasurer>(job_, *fonts_);
      printerPainter_ = std::make_unique<PrinterPainter>(job_, *fonts_);
    } else {
      int columns = 0, lines = 0;
      PagGetPageExtent(job_, &columns, &lines);
      if (columns <= 0 || lines <= 0) return PRN_ERR_FAILED;
      settings_ = CharacterLayout(columns, lines);
      measurer_ = std::make_unique<CharacterMeasurer>();
      textPainter_ = std::make_unique<TextPainter>(job_, columns, lines);
    }
    return PRN_OK;
  }

  int Print(const DocumentFrame& frame, BlockSource& body) {
    PageSink& sink = graphical_ ? static_cast<PageSink&>(*printerPainter_) : *textPainter_;
    PageLayout layout(*measurer_, settings_, frame, sink);
    return layout.Run(body);
  }

  int pages() const { return graphical_ ? printerPainter_->pages() : textPainter_->pages(); }

  int Close() {
    if (!job_) return PRN_OK;
    PrnJob job = job_;
    job_ = nullptr;
    return graphical_ ? PrnClose(job) : PagClose(job);
  }

private:
  bool graphical_;
  PrnJob job_ = nullptr;
  LayoutSettings settings_;
  std::unique_ptr<FontSelector> fonts_;
  std::unique_ptr<Measurer> measurer_;
  std::unique_ptr<PrinterPainter> printerPainter_;
  std::unique_ptr<TextPainter> textPainter_;
};

PrintOutcome WithPrinterResult(PrintOutcome outcome, int printerResult) {
  outcome.printerResult = printerResult;
  outcome.result = RendererResult(printerResult);
  return outcome;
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

PrintOutcome PrintMarkupFile(std::u16string_view path, std::u16string_view options) {
  PrintOutcome outcome;
  const std::string hostPath = HostPath(path);
  File file = OpenRegularFile(hostPath);
  if (!file) {
    outcome.result = kPrintCannotOpenFile;
    return outcome;
  }
  ParseOptions parse;
  const std::string folder = std::filesystem::path(hostPath).parent_path().string();
  parse.resolveImagePath = [folder](std::u16string_view src) { return ResolveImagePath(src, folder); };

  DocumentFrame frame;
  {
    ByteReader reader(std::move(file));
    frame = ScanDocumentFrame(reader, parse);
    if (reader.failed()) {
      outcome.result = kPrintCannotOpenFile;
      return outcome;
    }
  }
  if (!frame.hasContent) {
    outcome.result = kPrintNothingToPrint;
    return outcome;
  }

  PrintOptions printOptions = ParsePrintOptions(options);
  if (printOptions.askForCopies &&
      !qyPromptNumber(u"Quillory", u"Number of copies:", printOptions.copies, 1, kMaxCopies, &printOptions.copies))
    return WithPrinterResult(outcome, PRN_STATUS_CANCELLED);

  PrnPrintCap cap{};
  PrnGetPrintCapExt(&cap);
  outcome.graphical = cap.graphical != 0;
  PrintJob job(outcome.graphical);
  if (int result = job.Open(); result != PRN_OK) return WithPrinterResult(outcome, result);

  int result = PRN_OK;
  for (int copy = 0; copy < printOptions.copies && result == PRN_OK; ++copy) {
    File again = OpenRegularFile(hostPath);
    if (!again) {
      result = PRN_ERR_FAILED;
      outcome.result = kPrintCannotOpenFile;
      break;
    }
    ByteReader reader(std::move(again));
    MarkupBody body(reader, parse);
    result = job.Print(frame, body);
    if (result == PRN_OK) ++outcome.copies;
  }
  outcome.pages = job.pages();
  const int closeResult = job.Close();
  if (outcome.result != kPrintOk) return outcome;
  return WithPrinterResult(outcome, result != PRN_OK ? result : closeResult);
}

} // namespace quillory::vellum
