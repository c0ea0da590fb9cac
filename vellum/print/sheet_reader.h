#pragma once
// Reads a spreadsheet through the reader plug-in (vellum-sheets), loaded
// by name with the first spreadsheet of the process, so that a job without
// one never maps the libraries the reader stands on.
#include "vellum/sheet/load_limits.h"
#include "vellum/sheet/load_outcome.h"
#include "vellum/sheet/workbook.h"

#include <string>

namespace quillory::vellum {

// `path` is a host path; as the reader's own LoadSpreadsheetFile. When the
// plug-in cannot be loaded the file cannot be opened, and the reason says
// where it was looked for.
LoadOutcome ReadSpreadsheetFile(const std::string& path, Workbook* book, const LoadLimits& limits = {});

} // namespace quillory::vellum
