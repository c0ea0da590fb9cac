#include "tools/quillory/report_job.h"

#include "platform/text.h"
#include "printer_config/prn_config.h"
#include "tools/quillory/terminal_prompt.h"
#include "vellum/print/markup_printer.h"

#include <cstdio>
#include <filesystem>

namespace quillory::cli {

namespace {

bool EndsWith(std::string text, std::string_view suffix) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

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
  default: where = "port type " + std::to_string(config.portType); break;
  }
  return ToUtf8(config.driverLibrary) + " on " + where;
}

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

bool LooksLikeReport(const std::string& path, const std::string& bytes) {
  if (EndsWith(path, ".htm") || EndsWith(path, ".html")) return true;
  size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  return EndsWith(bytes.substr(i, 5), "<html");
}

bool PrintReport(const std::string& path, int* pages) {
  InstallTerminalPrompt();
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  vellum::PrintOutcome outcome = vellum::PrintMarkupFile(FromUtf8(absolute), u"");
  *pages = outcome.pages;
  if (outcome.result == vellum::kPrintOk) return true;
  std::fprintf(stderr, "quillory print: %s: %s (result %d", path.c_str(), RendererResultText(outcome.result), outcome.result);
  if (outcome.result == vellum::kPrintConnectionError || outcome.result >= 100)
    std::fprintf(stderr, "; %s; print manager result %d", DescribePrinter().c_str(), outcome.printerResult);
  std::fprintf(stderr, ")\n");
  return false;
}

} // namespace quillory::cli
