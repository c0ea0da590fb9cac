/*
 * Words the printer set-up and the renderer's results for the commands' messages, and opens a
 * report ready to print. Opening hooks up the terminal prompt, makes the path absolute and hands
 * the document over only if the renderer accepted it.
 */
#include "tools/quillory/report_job.h"

#include "platform/text.h"
#include "printer_config/prn_config.h"
#include "tools/quillory/terminal_prompt.h"

#include <filesystem>

namespace quillory::cli {

// Reads the configuration anew on each call. A failed read comes back as a phrase in place of the
// description, so callers that must tell the two apart call ReadConfig themselves first.
std::string DescribePrinter() {
  PrnConfig config;
  if (!ReadConfig(&config)) return "the printer configuration is missing or unreadable";
  std::string where;
  switch (config.portType) {
  case 0: where = "the default printer device"; break;
  case 1:
  case 3: where = "serial port " + ToUtf8(config.PortName()); break;
  case 2: where = ToUtf8(config.remoteAddress) + ":" + ToUtf8(config.remotePort); break;
  case 4: where = "the file Testout.txt"; break;
  case 5: where = "the print spooler"; break;
  // A number outside 0 to 5 is still shown: 7 gives "port type 7".
  default: where = "port type " + std::to_string(config.portType); break;
  }
  return ToUtf8(config.driverLibrary) + " on " + where;
}

// Returns string literals, so the pointer stays valid. Code 0 also falls to "printing failed":
// test for success before calling.
const char* RendererResultText(int result) {
  switch (result) {
  case 1: return "could not open the file";
  case 3: return "a printer connection error occurred; check that the printer is turned on and loaded with paper";
  case 5: return "unsupported file type";
  case 8: return "no data to print";
  case 100: return "the printer is offline";
  case 101: return "the printer is out of paper";
  case 102: return "the printer has a paper jam";
  case 103: return "the printer cover is open";
  case 104: return "the printer has timed out";
  case 105: return "the print job was cancelled";
  default: return "printing failed";
  }
}

std::unique_ptr<vellum::MarkupDocument> OpenReport(const std::string& path, const std::string& shown,
                                                   std::string* error) {
  // A report may ask for a number while it prints.
  InstallTerminalPrompt();
  // With an error code, absolute reports a failure without throwing.
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  auto document = std::make_unique<vellum::MarkupDocument>();
  const int result = document->Open(FromUtf8(absolute));
  if (result == vellum::kPrintOk) return document;
  const char* why = result == vellum::kPrintNothingToPrint ? "no data to print" : "could not open the file";
  *error = "cannot print " + shown + ": " + why + " (result " + std::to_string(result) + ")";
  return nullptr;
}

} // namespace quillory::cli
