// Printing a report through the renderer, and the configured printer's page.
#include "formwork/formwork.h"
#include "formwork/report.h"
#include "interfaces/vellum.h"
#include "pressmark/pressmark.h"

#include <cstdio>
#include <string>

using namespace quillory::formwork;

namespace {

// What the renderer is told besides the file: the number of copies, or that
// the user is to be asked for it.
std::u16string OptionsText(const FormworkReport& report) {
  std::string text;
  if (report.copies >= 2)
    text = "<NUMCOPIES=" + std::to_string(report.copies) + ">";
  else if (report.promptForCopies)
    text = "<PROMPTNUMCOPIES=TRUE>";
  return std::u16string(text.begin(), text.end());
}

} // namespace

int FormworkExecute(FormworkReport* report) {
  if (!report) return 8; // no report: nothing to print
  const int result = VellumPrintHTMLEx(report->markupPath.c_str(), OptionsText(*report).c_str());
  if (!report->keepFiles) {
    for (int n = 0; n < report->imageCount; ++n) std::remove(HostPath(BitmapFilePath(*report, n)).c_str());
    std::remove(report->markupHostPath.c_str());
  }
  return result;
}

int FormworkGetPageExtent(int* width, int* height) {
  int w = 0, h = 0;
  if (width) *width = 0;
  if (height) *height = 0;
  PrnJob job = nullptr;
  int result = PrnOpenByConfig(&job);
  if (result != PRN_OK) {
    if (job) PrnClose(job); // a failed open may still hand back a job to release
    return result;
  }
  PrnGetPageExtent(job, &w, &h);
  PrnClose(job);
  if (width) *width = w;
  if (height) *height = h;
  return 0;
}
