#pragma once
namespace quillory::cli {
// `quillory sheets FILE`: the sheets of a spreadsheet, one a line, as the
// print dialog lists them (name, rows, columns).
int RunSheets(int argc, char** argv);
}
