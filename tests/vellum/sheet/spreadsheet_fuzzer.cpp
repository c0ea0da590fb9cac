// Fuzzes spreadsheet loading: format detection, the archive checks, the
// readers of every format, the workbook model and every cell shown through
// its number format; then lays each loaded sheet out as the printer gets it.
#include "tests/vellum/fixed_pitch_measurer.h"
#include "tests/vellum/sheet/spreadsheet_fuzz_input.h"
#include "vellum/print/sheet_layout.h"
#include "vellum/sheet/spreadsheet_loader.h"

#include <cstddef>
#include <cstdint>

namespace {

// Takes the first few pages and stops the layout.
class FewPages : public quillory::vellum::PageSink {
public:
  int Emit(const quillory::vellum::Page& page) override {
    items += page.items.size();
    return ++pages < 6 ? 0 : 1;
  }
  int pages = 0;
  size_t items = 0;
};

} // namespace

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
  // A small page, so that the columns go on across pages and the rows down.
  const vellum::LayoutSettings settings = vellum::GraphicalLayout(400, 300, 100);
  test::FixedPitchMeasurer measurer(5);
  for (size_t s = 0; s < book.sheets.size() && s < 2; ++s) {
    FewPages sink;
    vellum::LayoutSheet(book, book.sheets[s], {.header = true, .gridlines = s == 0}, measurer, settings, sink);
    shown += sink.items;
  }
  return shown == SIZE_MAX; // keeps the texts from being optimised away
}
