// Workbooks as other programs save them: named ranges and print titles in
// both reference notations, packages whose relationships name their parts
// by absolute paths, and the relationship rewriting on its own.
#include "tests/support/spreadsheet_writers.h"
#include "vellum/sheet/part_names.h"
#include "vellum/sheet/spreadsheet_loader.h"
#include "vellum/sheet/xlsx_print_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace quillory::vellum {
namespace {

// Three rows by two columns, A1:B3. The tests below rely on this size and on B3 showing
// "1,234.50".
test::Book SmallBook() {
  return test::Book{{{"Sheet1",
                      {{test::TextCell("Item"), test::TextCell("Amount")},
                       {test::TextCell("Tea"), test::NumberCell(12.5, "#,##0.00", "12.50")},
                       {test::TextCell("Cake"), test::NumberCell(1234.5, "#,##0.00", "1,234.50")}}}}};
}

// Maps zero-based row and column to the shown text, for the first sheet only. Callers look cells
// up with at(), which throws for a cell that was not read, so a lost cell fails the test instead
// of comparing as empty text.
std::map<std::pair<int, int>, std::string> Shown(const Workbook& book) {
  std::map<std::pair<int, int>, std::string> cells;
  for (const SheetCell& cell : book.sheets.at(0).cells) cells[{cell.row, cell.column}] = book.CellText(cell);
  return cells;
}

std::string PartOf(const std::vector<test::ZipEntry>& parts, const std::string& name) {
  for (const auto& part : parts)
    if (part.name == name) return part.data;
  // An unknown name gives empty text, not an error, and Replaced then passes it through unchanged.
  return {};
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement may contain what it replaces; the
  // calls below depend on that, since they put the matched tag or attribute back with more beside
  // it. The text searched for must not be empty, as it would match at every position without end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(OfficeFileReading, NamedRangesAndPrintTitlesInEitherNotationDoNotStopTheReading) {
  const test::Book book = SmallBook();
  const auto parts = test::OdsArchiveParts(book);
  const std::string names =
      "<table:named-expressions>"
      "<table:named-range table:name=\"Amounts\" table:base-cell-address=\"$Sheet1.$A$1\" "
      "table:cell-range-address=\"$Sheet1.$B$2:.$B$3\"/>"
      "<table:named-range table:name=\"Quoted\" table:base-cell-address=\"$'Sheet1'.$A$1\" "
      "table:cell-range-address=\"$'Sheet1'.$A$1:$'Sheet1'.$A$3\"/>"
      "<table:named-expression table:name=\"Rate\" table:base-cell-address=\"$Sheet1.$A$1\" "
      "table:expression=\"of:=0.2\"/>"
      "</table:named-expressions></office:spreadsheet>";
  // The inner call puts the names before the closing tag, which the names text itself ends with,
  // so the XML stays well formed. The outer call then gives the table its print range; the named
  // ranges have other names and are not touched.
  const std::string ods = test::WriteOdsWithPart(
      book, "content.xml",
      Replaced(Replaced(PartOf(parts, "content.xml"), "</office:spreadsheet>", names), "table:name=\"Sheet1\"",
               "table:name=\"Sheet1\" table:print-ranges=\"$Sheet1.$A$1:.$B$3\""));
  // Starts with the closing tag it replaces, so the names land right after the sheet list. The
  // localSheetId of 0 ties the titles and the print area to the first sheet by position.
  const std::string xlsxNames =
      "</sheets><definedNames><definedName name=\"Amounts\">Sheet1!$B$2:$B$3</definedName>"
      "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Sheet1!$1:$1</definedName>"
      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'Sheet1'!$A$1:$B$3</definedName></definedNames>";
  const auto xlsxParts = test::XlsxArchiveParts(book);
  const std::string xlsx = test::WriteXlsxWithPart(
      book, "xl/workbook.xml", Replaced(PartOf(xlsxParts, "xl/workbook.xml"), "</sheets>", xlsxNames));
  // The first element spells out the pair type because a braced list alone could not be deduced.
  // The pairs refer to the two strings, which outlive the loop, and do not copy them.
  for (const auto& [name, bytes] : {std::pair<const char*, const std::string&>{"ods", ods}, {"xlsx", xlsx}}) {
    SCOPED_TRACE(name);
    Workbook read;
    const LoadOutcome outcome = LoadSpreadsheet(bytes, "x", &read);
    ASSERT_TRUE(outcome.ok()) << outcome.reason;
    const auto shown = Shown(read);
    EXPECT_EQ(shown.at({2, 1}), "1,234.50");
    EXPECT_EQ(shown.at({0, 0}), "Item");
    // The print area, A1:B3, in either notation.
    const SheetLayoutInfo& layout = read.sheets[0].layout;
    // Bounds are zero-based and inclusive, so A1:B3 ends at row 2 and column 1.
    ASSERT_TRUE(layout.hasPrintArea);
    EXPECT_EQ(layout.printArea.firstRow, 0);
    EXPECT_EQ(layout.printArea.lastRow, 2);
    EXPECT_EQ(layout.printArea.lastColumn, 1);
  }
}

TEST(OfficeFileReading, APackageWhoseRelationshipsNameItsPartsByAbsolutePathsReadsLikeAnyOther) {
  // As openpyxl (and so pandas) writes a workbook: every relationship
  // target absolute, from the package root.
  const test::Book book = SmallBook();
  auto parts = test::XlsxArchiveParts(book);
  for (auto& part : parts) {
    if (part.name == "_rels/.rels") part.data = Replaced(part.data, "Target=\"xl/", "Target=\"/xl/");
    if (part.name == "xl/_rels/workbook.xml.rels") {
      // Relative targets here start from the workbook's folder, xl/, so the absolute form of
      // worksheets/sheet1.xml is /xl/worksheets/sheet1.xml. The package's own relationships above
      // already start from the root and only gain the slash.
      part.data = Replaced(part.data, "Target=\"worksheets/", "Target=\"/xl/worksheets/");
      part.data = Replaced(part.data, "Target=\"sharedStrings.xml", "Target=\"/xl/sharedStrings.xml");
      part.data = Replaced(part.data, "Target=\"styles.xml", "Target=\"/xl/styles.xml");
    }
  }
  // Replaced does nothing when its pattern is not found. Without this check, a change in how the
  // writer spells its targets would leave them relative, and the test would pass without trying an
  // absolute one.
  ASSERT_NE(PartOf(parts, "xl/_rels/workbook.xml.rels").find("\"/xl/worksheets/sheet1.xml\""), std::string::npos);
  // The same package is read with its parts compressed and then stored, so the result may not
  // depend on how a part is packed.
  for (bool deflated : {true, false}) {
    for (auto& part : parts) part.deflate = deflated;
    Workbook read;
    const LoadOutcome outcome = LoadSpreadsheet(test::MakeZip(parts), "x", &read);
    ASSERT_TRUE(outcome.ok()) << outcome.reason;
    ASSERT_EQ(read.sheets.size(), 1u);
    EXPECT_EQ(read.sheets[0].name, "Sheet1");
    EXPECT_EQ(read.sheets[0].rowCount(), 3);
    EXPECT_EQ(read.sheets[0].columnCount(), 2);
    EXPECT_EQ(Shown(read).at({2, 1}), "1,234.50");
    EXPECT_EQ(Shown(read).at({1, 0}), "Tea");
  }
}

TEST(OfficeFileReading, CellRangesAndPrintTitlesInEitherNotation) {
  struct Case {
    const char* text;
    bool ok;
    CellRange range;
  };
  // Ranges list first row, first column, last row and last column, counted from zero: $J$150 is
  // row 149, column 9. Whole rows or columns run to the sheet's limits, and a lone cell is both
  // corners. Quoted sheet names may hold the . or ! that otherwise ends a name. A column paired
  // with a row, $A:$2, is refused.
  const Case cases[] = {
      {"Sheet1!$A$1:$J$150", true, {0, 0, 149, 9}},
      {"$Sheet1.$B$2:.$C$3", true, {1, 1, 2, 2}},
      {"'My.Sheet'.A1:'My.Sheet'.B2", true, {0, 0, 1, 1}},
      {"'Q1!'!$2:$3", true, {1, 0, 2, kMaxSheetColumns - 1}},
      {"Sheet1!$A:$B", true, {0, 0, kMaxSheetRows - 1, 1}},
      {"D4", true, {3, 3, 3, 3}},
      {"Sheet1!$A:$2", false, {}},
      {"#REF!", false, {}},
      {"B2:A1", true, {0, 0, 1, 1}}, // the other way round
  };
  for (const Case& c : cases) {
    CellRange range;
    ASSERT_EQ(ParseCellRange(c.text, &range), c.ok) << c.text;
    // Nothing is asked of the range when the text is refused.
    if (!c.ok) continue;
    EXPECT_EQ(range.firstRow, c.range.firstRow) << c.text;
    EXPECT_EQ(range.firstColumn, c.range.firstColumn) << c.text;
    EXPECT_EQ(range.lastRow, c.range.lastRow) << c.text;
    EXPECT_EQ(range.lastColumn, c.range.lastColumn) << c.text;
  }
  SheetLayoutInfo layout;
  // The columns and the rows come in one comma-separated text and must land in separate fields,
  // each zero-based: $1:$2 gives rows 0 to 1.
  ParsePrintTitles("'My sheet'!$A:$B,'My sheet'!$1:$2", &layout);
  EXPECT_EQ(layout.titleRowFirst, 0);
  EXPECT_EQ(layout.titleRowLast, 1);
  EXPECT_EQ(layout.titleColumnFirst, 0);
  EXPECT_EQ(layout.titleColumnLast, 1);
}

TEST(OfficeFileReading, AbsoluteRelationshipTargetsBecomeRelativeToTheirPart) {
  struct Case {
    const char* source;
    std::string xml;
    std::string expected;
  };
  // The source is the part that owns the relationships, and targets resolve from its folder. From
  // xl/workbook.xml the shared xl/ drops away. From xl/worksheets/sheet1.xml the path climbs two
  // folders to the root and goes down again, even though both paths share xl/.
  const std::vector<Case> cases = {
      {"", "<Relationship Id=\"rId1\" Target=\"/xl/workbook.xml\"/>", "<Relationship Id=\"rId1\" Target=\"xl/workbook.xml\"/>"},
      {"xl/workbook.xml", "<Relationship Target='/xl/worksheets/sheet1.xml' Id='a'/>",
       "<Relationship Target='worksheets/sheet1.xml' Id='a'/>"},
      {"xl/worksheets/sheet1.xml", "<Relationship Target=\"/xl/drawings/d1.xml\"/>",
       "<Relationship Target=\"../../xl/drawings/d1.xml\"/>"},
      // Relative targets and links outside the package stay as they are.
      {"xl/workbook.xml", "<Relationship Target=\"styles.xml\"/>", "<Relationship Target=\"styles.xml\"/>"},
      {"xl/workbook.xml", "<Relationship TargetMode=\"External\" Target=\"/srv/data.xlsx\"/>",
       "<Relationship TargetMode=\"External\" Target=\"/srv/data.xlsx\"/>"},
  };
  // Whole strings are compared, so the quote style, the attribute order and the other attributes
  // must survive the rewriting.
  for (const Case& c : cases) EXPECT_EQ(RelativeTargets(c.xml, c.source), c.expected) << c.xml;
  // A package without absolute targets is left alone.
  EXPECT_FALSE(WithRelativeTargets(test::WriteXlsx(SmallBook())).has_value());
}

} // namespace
} // namespace quillory::vellum
