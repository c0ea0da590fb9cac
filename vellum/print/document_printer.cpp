/*
 * Chooses a way of printing by the file's extension and runs it on the configured printer. Both
 * ways look into the file before a job is opened, so one that is unreadable or blank is refused
 * without touching the printer. They then add the page marks to the document's frame and pass on a
 * callback that prints one copy. The callback reads the file anew, since laying out a body uses it
 * up.
 */
#include "vellum/print/document_printer.h"

#include "platform/text.h"
#include "vellum/print/host_file.h"
#include "vellum/print/job_pages.h"
#include "vellum/print/markup_document.h"
#include "vellum/print/text_document.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace quillory::vellum {

namespace {

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // Taking each char as unsigned keeps bytes above 0x7F from reaching tolower as negative values,
  // which it does not accept. "A.PSW" gives ".psw".
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

PrintOutcome Refused(int result) {
  PrintOutcome outcome;
  outcome.result = result;
  return outcome;
}

// Whether the text file holds anything but spaces and line ends; -1 when it
// cannot be read.
int HoldsText(FILE* file) {
  // An int holds every byte value and EOF apart, so a byte 0xFF does not end the loop. Reading
  // stops at the first byte that counts as content.
  for (int c = std::getc(file); c != EOF; c = std::getc(file))
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f') return 1;
  // getc returns EOF both at the end and on an error; ferror tells which it was.
  return std::ferror(file) ? -1 : 0;
}

PrintOutcome PrintMarkup(std::u16string_view path, const std::string& hostPath, const DocumentPrintOptions& options) {
  MarkupDocument document;
  if (int result = document.Open(path); result != kPrintOk) return Refused(result);
  // Must follow Open, which assigns the whole frame and would drop marks added earlier.
  AddPageMarks(hostPath, options, &document.frame());
  // The document may be captured by reference because the callback runs before
  // PrintOnConfiguredPrinter returns. The empty options mean one upright copy.
  return PrintOnConfiguredPrinter(
      [&document](PrnJob job, bool pageLayer, int* pages) { return document.PrintOn(job, pageLayer, pages); }, {});
}

PrintOutcome PrintText(const std::string& hostPath, const DocumentPrintOptions& options) {
  {
    // The inner block closes this handle before printing starts; the callback opens its own.
    File file = OpenRegularFile(hostPath);
    if (!file) return Refused(kPrintCannotOpenFile);
    const int holds = HoldsText(file.get());
    if (holds < 0) return Refused(kPrintCannotOpenFile);
    if (holds == 0) return Refused(kPrintNothingToPrint);
  }
  DocumentFrame frame;
  frame.title = FromUtf8(std::filesystem::path(hostPath).filename().string());
  frame.hasContent = true;
  AddPageMarks(hostPath, options, &frame);
  return PrintOnConfiguredPrinter(
      [&](PrnJob job, bool pageLayer, int* pages) -> int {
        File file = OpenRegularFile(hostPath);
        if (!file) return PRN_ERR_FAILED;
        TextLines body(std::move(file));
        const int result = PrintOnJob(job, pageLayer, frame, body, pages);
        // A read error in the body turns a good print result into a failure, while a printer
        // failure keeps its own code.
        return result == PRN_OK && body.failed() ? PRN_ERR_FAILED : result;
      },
      {});
}

} // namespace

// The file's name at the top of every page, the page number at the foot.
void AddPageMarks(const std::string& hostPath, const DocumentPrintOptions& options, DocumentFrame* frame) {
  if (options.fileName) {
    Paragraph name;
    name.runs.push_back(Run{Run::Kind::kText, FromUtf8(std::filesystem::path(hostPath).filename().string()), {}});
    // Goes in front, so the name stands above any header the document already has.
    frame->header.insert(frame->header.begin(), Block{std::move(name)});
  }
  if (options.pageNumbers) {
    Paragraph number;
    number.align = Align::kCenter;
    number.runs.push_back(Run{Run::Kind::kText, u"Page ", {}});
    number.runs.push_back(Run{Run::Kind::kPageNumber, {}, {}});
    frame->footer.push_back(Block{std::move(number)});
  }
}

PrintOutcome PrintDocumentFile(std::u16string_view path, const DocumentPrintOptions& options) {
  const std::string hostPath = HostPath(path);
  if (hostPath.empty()) return Refused(kPrintCannotOpenFile);
  const std::string extension = LowerExtension(hostPath);
  // Passes the path as given, since MarkupDocument::Open resolves it itself.
  if (extension == ".psw") return PrintMarkup(path, hostPath, options);
  if (extension == ".txt") return PrintText(hostPath, options);
  // Anything else is refused, but a missing file is reported as missing.
  if (!OpenRegularFile(hostPath)) return Refused(kPrintCannotOpenFile);
  return Refused(kPrintUnsupportedFile);
}

} // namespace quillory::vellum
