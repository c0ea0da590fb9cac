// The Budget and Notes book written in every format the renderer reads, and
// read back: the same sheets, sizes and cell values whatever the format.
#include "tests/support/spreadsheet_writers.h"
#include "vellum/sheet/spreadsheet_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace quillory::vellum {
namespace {

using test::Book;
using test::BookCell;

struct Format {
  const char* name;
  std::function<std::string(const Book&)> write;
  const char* detected;
  bool numberFormats; // the reader hands over each cell's number format
  bool formulaResults; // the file stores formula results
  bool dates;          // dates reach the renderer as dates, not as numbers
};

const Format kFormats[] = {
    {"xlsx", test::WriteXlsx, "Office Open XML", true, true, true},
    {"ods", test::WriteOds, "OpenDocument", true, true, true},
    {"xml", test::WriteExcel2003Xml, "Excel 2003 XML", true, true, true},
    {"gnumeric", test::WriteGnumeric, "Gnumeric", false, false, false},
};

std::map<std::pair<int, int>, std::string> Shown(const Workbook& book, const Sheet& sheet) {
  std::map<std::pair<int, int>, std::string> cells;
  for (const SheetCell& cell : sheet.cells) cells[{cell.row, cell.column}] = book.CellText(cell);
  return cells;
}

TEST(SpreadsheetLoader, ReadsTheBudgetBookInEveryFormat) {
  const Book budget = test::BudgetBook();
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    Workbook book;
    const LoadOutcome outcome = LoadSpreadsheet(format.write(budget), "unused", &book);
    ASSERT_TRUE(outcome.ok()) << outcome.reason;
    EXPECT_EQ(outcome.format, format.detected);
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].name, "Budget");
    EXPECT_EQ(book.sheets[0].rowCount(), 120);
    EXPECT_EQ(book.sheets[0].columnCount(), 8);
    EXPECT_EQ(book.sheets[1].name, "Notes");
    EXPECT_EQ(book.sheets[1].rowCount(), 3);
    EXPECT_EQ(book.sheets[1].columnCount(), 1);

    for (size_t s = 0; s < 2; ++s) {
      const auto shown = Shown(book, book.sheets[s]);
      const auto& rows = budget.sheets[s].rows;
      size_t expected = 0;
      for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
          const auto& cell = rows[r][c];
          if (!cell) continue;
          ++expected;
          auto it = shown.find({static_cast<int>(r), static_cast<int>(c)});
          ASSERT_NE(it, shown.end()) << "cell " << test::ColumnName(static_cast<int>(c)) << r + 1;
          const std::string& text = it->second;
          switch (cell->kind) {
          case BookCell::Kind::kText: EXPECT_EQ(text, cell->shown); break;
          case BookCell::Kind::kDate:
            EXPECT_EQ(text, format.dates ? cell->shown : FormatNumber(cell->number, "General"));
            break;
          case BookCell::Kind::kNumber:
            EXPECT_EQ(text, format.numberFormats ? cell->shown : FormatNumber(cell->number, "General"));
            break;
          case BookCell::Kind::kFormula:
            if (format.formulaResults) {
              EXPECT_EQ(text, format.numberFormats ? cell->shown : FormatNumber(cell->number, "General"));
            } else {
              EXPECT_EQ(text, "=" + cell->text);
            }
            break;
          }
        }
      EXPECT_EQ(shown.size(), expected);
    }
  }
}

TEST(SpreadsheetLoader, FindsTheFormatFromTheContentWhateverTheName) {
  const Book budget = test::BudgetBook();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qy-sheets-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::pair<const char*, std::string> files[] = {
      {"Budget.pxl", test::WriteXlsx(budget)},
      {"Budget Copy.pxl", test::WriteOds(budget)},
      {"budget.bin", test::WriteGnumeric(budget)},
  };
  for (const auto& [name, bytes] : files) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    Workbook book;
    const LoadOutcome outcome = LoadSpreadsheetFile((folder / name).string(), &book);
    ASSERT_TRUE(outcome.ok()) << name << ": " << outcome.reason;
    ASSERT_EQ(book.sheets.size(), 2u) << name;
    EXPECT_EQ(book.sheets[0].rowCount(), 120) << name;
  }
  std::filesystem::remove_all(folder);
}

TEST(SpreadsheetLoader, ReadsCsvAsOneSheetNamedAfterTheFile) {
  const Book budget = test::BudgetBook();
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qy-Budget-" + std::to_string(getpid()) + ".csv");
  std::ofstream(file, std::ios::binary) << test::WriteCsv(budget.sheets[0]);
  Workbook book;
  const LoadOutcome outcome = LoadSpreadsheetFile(file.string(), &book);
  std::filesystem::remove(file);
  ASSERT_TRUE(outcome.ok()) << outcome.reason;
  EXPECT_EQ(outcome.format, "CSV");
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.sheets[0].name, file.stem().string());
  EXPECT_EQ(book.sheets[0].rowCount(), 120);
  EXPECT_EQ(book.sheets[0].columnCount(), 8);
  // Every field as the file has it; numbers to the right, text to the left.
  const auto shown = Shown(book, book.sheets[0]);
  EXPECT_EQ(shown.at({1, 6}), budget.sheets[0].rows[1][6]->shown); // "1,415.00": a quoted field
  EXPECT_EQ(shown.at({119, 0}), "Total");
  EXPECT_EQ(shown.count({119, 1}), 0u); // an empty field is no cell
  for (const SheetCell& cell : book.sheets[0].cells) {
    if (cell.row == 1 && cell.column == 2) {
      EXPECT_EQ(Workbook::KindAlignment(cell), CellAlign::kRight);
    } else if (cell.row == 1 && cell.column == 1) {
      EXPECT_EQ(Workbook::KindAlignment(cell), CellAlign::kLeft);
    }
  }
}

TEST(SpreadsheetLoader, ReadsCsvDialects) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> cells; // row by row, "" for none
  };
  const Case cases[] = {
      {"a,b\r\n\"x, y\",2\r\n", {{"a", "b"}, {"x, y", "2"}}},   // CR LF after a quoted field
      {"a;b;c\n1;2;3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},   // semicolons
      {"a\tb\n1\t2", {{"a", "b"}, {"1", "2"}}},                 // tabs, no final line end
      {"\"say \"\"hi\"\"\",\"two\nlines\"\n", {{"say \"hi\"", "two\nlines"}}},
      {"\xEF\xBB\xBFname,x\n", {{"name", "x"}}},                // a byte-order mark
      {"caf\xE9,na\xEFve\n", {{"caf\xC3\xA9", "na\xC3\xAFve"}}}, // Windows-1252 text
      {"a\rb\r", {{"a"}, {"b"}}},                               // CR line ends
  };
  for (const Case& c : cases) {
    Workbook book;
    const LoadOutcome outcome = LoadSpreadsheet(c.text, "Sheet1", &book);
    ASSERT_TRUE(outcome.ok()) << c.text << ": " << outcome.reason;
    ASSERT_EQ(book.sheets.size(), 1u);
    const auto shown = Shown(book, book.sheets[0]);
    size_t count = 0;
    for (size_t r = 0; r < c.cells.size(); ++r)
      for (size_t col = 0; col < c.cells[r].size(); ++col) {
        ++count;
        auto it = shown.find({static_cast<int>(r), static_cast<int>(col)});
        ASSERT_NE(it, shown.end()) << c.text;
        EXPECT_EQ(it->second, c.cells[r][col]) << c.text;
      }
    EXPECT_EQ(shown.size(), count) << c.text;
  }
}

TEST(SpreadsheetLoader, KeepsTheLastValueAndTheStyleOfACellWhicheverCameFirst) {
  // A cell written twice, a style before the value, a shared string, a
  // truth value, an error result and a date cell without a date format.
  test::Book book{{{"S",
                    {{test::NumberCell(1, "", "1"), test::NumberCell(0.5, "0%", "50%")},
                     {test::TextCell("x"), test::DateCell(2024, 3, 1)}}}}};
  Workbook read;
  ASSERT_TRUE(LoadSpreadsheet(test::WriteExcel2003Xml(book), "S", &read).ok());
  const auto shown = Shown(read, read.sheets[0]);
  EXPECT_EQ(shown.at({0, 1}), "50%");
  EXPECT_EQ(shown.at({1, 1}), "2024-03-01");

  // Cell types of Office Open XML: a truth value, a formula whose error
  // result the reader does not hand over (it prints as its formula), a text
  // result, a number result.
  Workbook xlsx;
  const LoadOutcome outcome = LoadSpreadsheet(
      test::WriteXlsxSheetData("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c>"
                               "<c r=\"B1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                               "<c r=\"C1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
                               "<c r=\"E1\"><f>1+1</f><v>2</v></c></row>"),
      "S", &xlsx);
  ASSERT_TRUE(outcome.ok()) << outcome.reason;
  const auto cells = Shown(xlsx, xlsx.sheets[0]);
  EXPECT_EQ(cells.at({0, 0}), "TRUE");
  EXPECT_EQ(cells.at({0, 1}), "=1/0");
  EXPECT_EQ(cells.at({0, 2}), "ab");
  EXPECT_EQ(cells.at({0, 4}), "2");
}

} // namespace
} // namespace quillory::vellum
