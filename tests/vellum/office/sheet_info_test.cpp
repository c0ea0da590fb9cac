// The sheet list the application shows: one record per sheet, in order,
// whatever format the book was saved in and whatever its name says.
#include "platform/text.h"
#include "tests/vellum/office/office_printing_fixture.h"

#include <cstdlib>
#include <functional>

using namespace quillory;
using namespace quillory::test;

namespace {

struct Record {
  std::string name;
  int rows = 0;
  int columns = 0;
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
  return out << r.name << " " << r.rows << "x" << r.columns;
}

class SheetInfo : public OfficePrinting {
protected:
  // Init and LoadSheetInfo on a fresh object, as the dialog does; the
  // array is freed after the object is gone.
  int Load(const std::string& name, std::vector<Record>* records) {
    SheetInfoType* sheets = nullptr;
    int count = -1;
    int result = 0;
    {
      CVellumDoc doc;
      result = doc.Init(PathOf(name).c_str());
      if (result != 0) return result;
      result = doc.LoadSheetInfo(&sheets, &count);
    }
    for (int i = 0; i < count; ++i) {
      // Every name is zero-terminated within its 64 units.
      const WCHAR* end = std::find(sheets[i].name, sheets[i].name + 64, 0);
      EXPECT_LT(end, sheets[i].name + 64);
      records->push_back({ToUtf8(std::u16string_view(sheets[i].name, static_cast<size_t>(end - sheets[i].name))),
                          sheets[i].rowCount, sheets[i].columnCount});
    }
    std::free(sheets);
    return result;
  }
};

TEST_F(SheetInfo, TheBudgetBookGivesTheSameTwoRecordsInEveryFormat) {
  const Book book = BudgetBook();
  const std::vector<Record> expected{{"Budget", 120, 8}, {"Notes", 3, 1}};
  const struct {
    std::string name;
    std::string bytes;
  } files[] = {
      {"book.xlsx", WriteXlsx(book)},
      {"book.ods", WriteOds(book)},
      {"book.gnumeric", WriteGnumeric(book)},
      {"book.xml", WriteExcel2003Xml(book)},
      {"book.pxl", WriteXlsx(book)},   // the device's own extension: found by content
      {"ods-saved.pxl", WriteOds(book)},
      {"NOEXT", WriteOds(book)},
  };
  for (const auto& file : files) {
    root_.WriteFile(file.name, file.bytes);
    std::vector<Record> records;
    EXPECT_EQ(Load(file.name, &records), 0) << file.name;
    EXPECT_EQ(records, expected) << file.name;
  }
  // A CSV file holds one sheet, named after the file.
  root_.WriteFile("Budget.csv", WriteCsv(book.sheets[0]));
  std::vector<Record> records;
  EXPECT_EQ(Load("Budget.csv", &records), 0);
  EXPECT_EQ(records, (std::vector<Record>{{"Budget", 120, 8}}));
}

TEST_F(SheetInfo, ALongSheetNameIsCutToSixtyThreeUnitsAndTheUsedRangeIsCounted) {
  // A name of 70 letters with a character outside the basic plane at the
  // cut: it is left out whole rather than halved.
  std::string name(62, 'N');
  name += "\xF0\x9F\x93\x88" + std::string(6, 'Z');
  BookSheet sheet{name, {}};
  sheet.rows.push_back({std::nullopt, std::nullopt});
  sheet.rows.push_back({std::nullopt, std::nullopt, TextCell("C2")});
  sheet.rows.push_back({std::nullopt, TextCell("B3"), std::nullopt, std::nullopt, TextCell("E3")});
  root_.WriteFile("range.ods", WriteOds(Book{{sheet}}));
  std::vector<Record> records;
  ASSERT_EQ(Load("range.ods", &records), 0);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, std::string(62, 'N'));
  EXPECT_EQ(records[0].rows, 2);    // rows 2 and 3
  EXPECT_EQ(records[0].columns, 4); // B to E
}

TEST_F(SheetInfo, CallsOutOfOrderAndFilesThatCannotBeReadGiveTheirResults) {
  root_.WriteFile("book.xlsx", WriteXlsx(BudgetBook()));
  const std::string whole = WriteXlsx(BudgetBook());
  root_.WriteFile("truncated.xlsx", whole.substr(0, whole.size() / 2));
  root_.WriteFile("empty.ods", "");
  std::filesystem::create_directory(root_.File("folder.ods"));

  SheetInfoType* sheets = reinterpret_cast<SheetInfoType*>(1);
  int count = 7;
  {
    CVellumDoc doc; // no Init
    EXPECT_EQ(doc.LoadSheetInfo(&sheets, &count), 1);
    EXPECT_EQ(sheets, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(doc.Print(0, Prefs{}.bytes(), kProgress), 1);
    EXPECT_EQ(doc.Init(nullptr), 1);
    EXPECT_EQ(doc.Init(u""), 1);
  }
  const struct {
    std::string name;
    int init;
  } cases[] = {
      {"missing.xlsx", 1},
      {"truncated.xlsx", 1},
      {"folder.ods", 1},
  };
  for (const auto& c : cases) {
    CVellumDoc doc;
    EXPECT_EQ(doc.Init(PathOf(c.name).c_str()), c.init) << c.name;
    EXPECT_EQ(doc.LoadSheetInfo(&sheets, &count), 1) << c.name;
  }
  // A failed Init forgets the book opened before it.
  CVellumDoc doc;
  ASSERT_EQ(doc.Init(PathOf("book.xlsx").c_str()), 0);
  EXPECT_NE(doc.Init(PathOf("missing.xlsx").c_str()), 0);
  EXPECT_EQ(doc.LoadSheetInfo(&sheets, &count), 1);
  EXPECT_EQ(doc.Print(0, Prefs{}.bytes(), kProgress), 1);
  EXPECT_FALSE(Printed());
}

} // namespace
