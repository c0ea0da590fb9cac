/*
 * Writes each message to standard error and flushes it at once, so none waits in a buffer.
 */
#include "cups/scheduler_messages.h"

#include <cstdio>

namespace quillory::cups {

void ReportToScheduler(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

int ReportFailure(const std::string& message, int status) {
  ReportToScheduler("ERROR: " + message);
  return status;
}

} // namespace quillory::cups
