// Writes the Budget and Notes book in every format the renderer reads (and a
// ".pxl" copy), a wide sheet and a short document, into the folder given:
// files to try `quillory sheets` and `quillory print` on.
#include "tests/support/seed_files.h"
#include "tests/support/spreadsheet_writers.h"

#include <string>
#include <vector>

namespace {

struct Sample {
  std::string name;
  std::string bytes;
};

} // namespace

int main(int argc, char** argv) {
  using namespace quillory::test;
  const Book book = BudgetBook();
  std::string letter = "<html><body><p align=\"center\"><b>Harbor Lane Supplies</b></p>";
  for (int i = 1; i <= 80; ++i) letter += "<p>Line " + std::to_string(i) + " of the quarterly letter.</p>";
  const std::vector<Sample> samples = {
      {"budget.ods", WriteOds(book)},
      {"budget.xlsx", WriteXlsx(book)},
      {"budget.pxl", WriteXlsx(book)},
      {"budget.gnumeric", WriteGnumeric(book)},
      {"budget.xml", WriteExcel2003Xml(book)},
      {"Budget.csv", WriteCsv(book.sheets[0])},
      {"wide.ods", WriteOds(Book{{GridSheet("Wide", 60, 24)}})},
      {"laid-out-budget.ods", WriteLaidOutBudgetOds()},
      {"laid-out-budget.xlsx", WriteLaidOutBudgetXlsx()},
      {"fit-budget.ods", WriteLaidOutBudgetOds(true)},
      {"letter.psw", letter + "</body></html>"},
  };
  return WriteSeedFiles(argc, argv, samples);
}
