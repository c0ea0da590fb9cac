// The renderer reads spreadsheets through the reader plug-in: every book,
// refusal and limit comes across its plain C records exactly as the reader
// itself gives them.
#include "tests/support/spreadsheet_writers.h"
#include "vellum/print/sheet_reader.h"
#include "vellum/sheet/spreadsheet_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quillory::vellum {
namespace {

// Gives each test a folder of real files, since both ways of reading compared here take a path.
class SheetReaderPlugin : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("qy-sheet-plugin-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  // Runs after a failed ASSERT as well, so the files do not pile up.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = folder_ / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  std::filesystem::path folder_;
};

// Takes the direct reading as the standard. It does not check that the reading succeeded, so
// callers must check the direct status themselves or two equal failures would pass.
void ExpectSameOutcome(const LoadOutcome& direct, const LoadOutcome& plugged) {
  EXPECT_EQ(plugged.status, direct.status);
  EXPECT_EQ(plugged.reason, direct.reason);
  EXPECT_EQ(plugged.format, direct.format);
}

TEST_F(SheetReaderPlugin, BooksComeAcrossWithEveryValueLookAndLayout) {
  const test::Book budget = test::BudgetBook();
  const std::pair<const char*, std::string> files[] = {
      {"laid-out.ods", test::WriteLaidOutBudgetOds(true)},
      {"laid-out.xlsx", test::WriteLaidOutBudgetXlsx(false)},
      {"budget.xlsx", test::WriteXlsx(budget)},
      {"budget.xml", test::WriteExcel2003Xml(budget)},
      {"budget.gnumeric", test::WriteGnumeric(budget)},
      {"Budget.csv", test::WriteCsv(budget.sheets[0])},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = Write(name, bytes);
    Workbook direct, plugged;
    const LoadOutcome read = LoadSpreadsheetFile(path, &direct);
    ASSERT_TRUE(read.ok()) << read.reason;
    const LoadOutcome readThrough = ReadSpreadsheetFile(path, &plugged);
    ExpectSameOutcome(read, readThrough);
    // Compares the workbooks whole, so a field lost on the way shows up only if the direct reading
    // filled it; the checks after the loop make sure that some are filled.
    EXPECT_TRUE(plugged == direct);
    // The comparison covers the fields that matter only when they hold something.
    ASSERT_FALSE(plugged.sheets.empty());
    EXPECT_EQ(plugged.sheets[0].cells.size(), direct.sheets[0].cells.size());
  }
  // The laid-out books set the layout, looks and formats that must travel.
  Workbook laidOut;
  // Reads the file the loop above wrote, so the name must stay the same as in its table.
  ASSERT_TRUE(ReadSpreadsheetFile((folder_ / "laid-out.ods").string(), &laidOut).ok());
  const SheetLayoutInfo& layout = laidOut.sheets.at(0).layout;
  EXPECT_FALSE(layout.columnWidths.empty());
  EXPECT_FALSE(layout.merges.empty());
  EXPECT_TRUE(layout.fitToWidth);
  EXPECT_GT(laidOut.looks.size(), 1u);
  EXPECT_GT(laidOut.formats.size(), 1u);
}

TEST_F(SheetReaderPlugin, RefusalsAndLimitsComeAcrossAsTheReaderGivesThem) {
  const test::Book budget = test::BudgetBook();
  std::string damaged = test::WriteXlsx(budget);
  // A zip archive keeps its directory at the end, so the first half alone cannot be opened as one.
  damaged.resize(damaged.size() / 2);
  LoadLimits few;
  // Far fewer cells than the budget book holds, so a sound file is refused for its size alone.
  few.cells = 10;
  struct Case {
    const char* what;
    std::string path;
    LoadLimits limits;
    LoadOutcome::Status status;
  };
  // The files are written while this table is built, so they exist before the loop; only the
  // missing one is never written. The picture's length is given because its bytes include zeros,
  // which would otherwise end the text early.
  const Case cases[] = {
      {"missing", (folder_ / "missing.ods").string(), {}, LoadOutcome::Status::kCannotOpen},
      {"damaged", Write("damaged.xlsx", damaged), {}, LoadOutcome::Status::kCannotOpen},
      {"past the cell limit", Write("budget.ods", test::WriteOds(budget)), few, LoadOutcome::Status::kCannotOpen},
      {"a picture", Write("picture.pxl", std::string("\x89PNG\r\n\x1A\n\0\0\0\0", 12)), {},
       LoadOutcome::Status::kUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook direct, plugged;
    const LoadOutcome read = LoadSpreadsheetFile(c.path, &direct, c.limits);
    // The direct reading is held to the table and the plug-in to the direct reading, so together
    // they pin both.
    EXPECT_EQ(read.status, c.status) << read.reason;
    EXPECT_FALSE(read.reason.empty());
    ExpectSameOutcome(read, ReadSpreadsheetFile(c.path, &plugged, c.limits));
  }
}

} // namespace
} // namespace quillory::vellum
