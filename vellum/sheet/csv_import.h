#pragma once
// Reads comma-separated values as one sheet: fields split at the delimiter
// the first line uses most (comma, semicolon or tab), quoted fields with
// doubled quotes and line breaks inside, CR LF or LF line ends. Text that is
// not UTF-8 is taken in the device's code page.
#include "vellum/sheet/workbook_import.h"

#include <string>
#include <string_view>

namespace quillory::vellum {

// False with the reason when the text cannot be read as CSV or a limit was
// passed (then import.overLimit() is set).
bool ReadCsv(std::string_view text, std::string_view sheetName, WorkbookImport& import, std::string* reason);

} // namespace quillory::vellum
