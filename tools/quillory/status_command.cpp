/*
 * Asks the configured printer for its state and turns the answer into a line of text and an exit
 * status. The configuration is read first, then a job is opened just for the query and closed
 * before the answer is judged. Standard output carries only an actual answer from the printer; the
 * reasons for getting none go to standard error.
 */
#include "tools/quillory/status_command.h"

#include "pressmark/pressmark.h"
#include "printer_config/prn_config.h"
#include "tools/command_line/command_line.h"
#include "tools/quillory/report_job.h"

#include <cstdio>
#include <string>

namespace quillory::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: quillory status\n"
    "\n"
    "Opens the configured printer and asks it for its status. Prints \"ready\" or\n"
    "what keeps the printer from printing. Exit status: 0 ready, 1 the printer\n"
    "could not be asked, 3 the printer answered that it cannot print.\n";

// Status numbers n stand for the printer results 99 + n.
const char* StatusText(int status) {
  // Status 2 becomes result 101, "out of paper". Zero is handled apart because 99 would read as
  // "printing failed".
  if (status == 0) return "ready";
  return RendererResultText(99 + status);
}

} // namespace

int RunStatus(int argc, char** argv) {
  auto parsed = ParseArguments("status", std::span<char* const>(argv, static_cast<size_t>(argc)), {}, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  if (!parsed.arguments->Positional().empty())
    return UsageError("status", "unexpected argument \"" + parsed.arguments->Positional().front() + "\"");

  PrnConfig config;
  if (!ReadConfig(&config)) {
    std::fprintf(stderr, "quillory status: no printer is set up (the printer configuration is missing or "
                         "unreadable; `quillory setup --driver NAME` writes one)\n");
    return 1;
  }
  // Fetched before opening, so that the messages for a failed open can name the printer too.
  const std::string printer = DescribePrinter();
  PrnJob job = nullptr;
  if (int result = PrnOpenByConfig(&job); result != 0) {
    // A failed open may still have set the job, which then has to be closed.
    if (job) PrnClose(job);
    std::fprintf(stderr, "quillory status: cannot open %s (result %d)\n", printer.c_str(), result);
    return 1;
  }
  int status = 0;
  const int result = PrnGetPrinterStatus(job, &status);
  // Closed here once, so none of the returns below has to do it.
  PrnClose(job);
  if (result == 9) {
    std::fprintf(stderr, "quillory status: the driver of %s cannot ask the printer for its status (result 9)\n",
                 printer.c_str());
    return 1;
  }
  if (result != 0) {
    std::fprintf(stderr, "quillory status: %s %s (result %d)\n", printer.c_str(),
                 result == 21 ? "did not answer the status query" : "gave no status it could be read from", result);
    return 1;
  }
  std::printf("%s: %s (status %d)\n", printer.c_str(), StatusText(status), status);
  return status == 0 ? 0 : 3;
}

} // namespace quillory::cli
