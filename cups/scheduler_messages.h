#pragma once
// Messages for the CUPS scheduler: one a line on standard error, with the
// prefix that tells it what the line is ("ERROR: ", "INFO: ", "DEBUG: ",
// "PAGE: ").
#include <string>

namespace quillory::cups {

void ReportToScheduler(const std::string& line);

// Reports "ERROR: message" and returns `status` (the program's exit status).
int ReportFailure(const std::string& message, int status = 1);

} // namespace quillory::cups
