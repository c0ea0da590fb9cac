/*
 * Prints one line for each sheet in a spreadsheet, taking the entries from ListSheets and the
 * words for a failure from RendererResultText. The sheets go to standard output and problems to
 * standard error, so the list can be piped.
 */
#include "tools/quillory/sheets_command.h"

#include "tools/command_line/command_line.h"
#include "tools/quillory/office_job.h"
#include "tools/quillory/report_job.h"

#include <cstdio>

namespace quillory::cli {

int RunSheets(int argc, char** argv) {
  static constexpr const char* kUsage =
      "usage: quillory sheets SPREADSHEET\n"
      "  Lists the sheets of a spreadsheet (.pxl, .ods, .xlsx, .csv, .gnumeric; the\n"
      "  format is found from the content): the name, the rows and the columns used.\n"
      "  Print one with `quillory print SPREADSHEET --sheet N`.\n";
  const auto parsed = ParseArguments("sheets", std::span(argv, static_cast<size_t>(argc)), {}, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  if (parsed.arguments->Positional().size() != 1) return UsageError("sheets", "give one spreadsheet file");
  const std::string& path = parsed.arguments->Positional()[0];
  std::vector<SheetEntry> sheets;
  std::string problem;
  if (const int result = ListSheets(path, &sheets, &problem); result != 0) {
    // The detail is added after a colon only if there is one; otherwise the line ends with the
    // result number.
    std::fprintf(stderr, "quillory sheets: %s: %s (result %d%s%s)\n", path.c_str(), RendererResultText(result), result,
                 problem.empty() ? "" : ": ", problem.c_str());
    return 1;
  }
  // Names are padded to 17 characters; a longer one is printed whole and pushes its numbers to the
  // right.
  for (const SheetEntry& sheet : sheets) std::printf("%-17s   %3d %3d\n", sheet.name.c_str(), sheet.rows, sheet.columns);
  return 0;
}

} // namespace quillory::cli
