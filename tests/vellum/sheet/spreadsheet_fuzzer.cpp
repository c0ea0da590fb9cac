// Fuzzes spreadsheet loading: format detection, the archive checks, the
// readers of every format, the workbook model and every cell shown through
// its number format.
#include "tests/vellum/sheet/spreadsheet_fuzz_input.h"
#include "vellum/sheet/spreadsheet_loader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillory;
  const std::string file = test::FuzzFile(std::string_view(reinterpret_cast<const char*>(data), size));
  // Limits small enough that each input is quick; the loader's defaults
  // are tested on their own.
  vellum::LoadLimits limits;
  limits.unpackedBytes = 8u << 20;
  limits.cells = 50000;
  vellum::Workbook book;
  if (!vellum::LoadSpreadsheet(file, "Fuzz", &book, limits).ok()) return 0;
  size_t shown = 0;
  for (const vellum::Sheet& sheet : book.sheets)
    for (const vellum::SheetCell& cell : sheet.cells) shown += book.CellText(cell).size();
  return shown == SIZE_MAX; // keeps the texts from being optimised away
}
