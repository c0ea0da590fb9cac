#pragma once
// Opens a spreadsheet whatever its name says: the format is found from the
// content (OpenDocument and Office Open XML zip archives, Gnumeric's gzip
// files, Excel 2003 XML, and otherwise text read as CSV), so a ".pxl" file
// opens when it holds any of them. Archives are checked before they are
// read, and every read stays within the load limits.
#include "vellum/sheet/load_limits.h"
#include "vellum/sheet/load_outcome.h"
#include "vellum/sheet/workbook.h"

#include <string>
#include <string_view>

namespace quillory::vellum {

// `path` is a host path. A CSV file's one sheet takes the file's name
// without its extension.
LoadOutcome LoadSpreadsheetFile(const std::string& path, Workbook* book, const LoadLimits& limits = {});

// The file's bytes; a CSV text's sheet is named `csvSheetName`.
LoadOutcome LoadSpreadsheet(std::string_view bytes, std::string_view csvSheetName, Workbook* book,
                            const LoadLimits& limits = {});

} // namespace quillory::vellum
