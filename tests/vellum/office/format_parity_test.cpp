// One Formats sheet saved as .ods (its number styles written as LibreOffice
// writes them) and as .xlsx (format codes): both print every value the same
// on the line printer, as the spreadsheet program shows it.
#include "tests/vellum/office/office_printing_fixture.h"

#include <map>

using namespace quillory;
using namespace quillory::test;

namespace {

// Builds one sheet twice from a single table of cases and checks both printouts against it.
// Cases() supplies the rows, and FormatsOds and FormatsXlsx each turn them into a file's bytes,
// with the label in column A and the value in column B of the same row. PrintedValues prints such
// a file and reads the page back into a map from label to printed value, which the test compares
// with the expected text. The order of the cases matters: a case's index plus one is its row
// number, which the formula and the truth value rely on.
struct FormatCase {
  // Printed in column A and used as the key when the page is read back, so it has to be unique.
  // The label "text" also selects the string cell in both writers.
  const char* label;
  // Empty for the cases that carry no code, "general" and "boolean".
  std::string xlsxFormat; // the format code of the .xlsx cell
  // Goes into the .xlsx only. The .ods states its value in odsCell, so the two have to be kept
  // equal by hand: 45363 here is 2024-03-12 there, counted in days from 1899-12-30. The text case
  // does not use it.
  double value;
  // The .ods cell: its attributes and the number style its cell style names
  // (empty: none).
  std::string odsCell;
  // May hold two styles, one for values of zero and up and one for negative values. The one the
  // cell names must come last, because FormatsOds picks the last.
  std::string odsStyle;
  // One byte per character, so the pound sign is \xA3 here but \xC2\xA3 in the UTF-8 of the files.
  // Its literal is split before "1,234.50" because the digit 1 would otherwise be read as part of
  // the hex escape.
  std::string shown; // as printed, in the printer's code page
  // Makes the .xlsx cell a formula; the .ods cell has its formula in odsCell.
  bool formula = false;
};

// Shared by the thousands, currency and bracket styles, in both halves of the styles that have
// two.
const std::string kGrouped = "<number:number number:decimal-places=\"2\" number:min-decimal-places=\"2\" "
                             "number:min-integer-digits=\"1\" number:grouping=\"true\"/>";
const std::string kPound = "<number:currency-symbol number:language=\"en\" number:country=\"GB\">\xC2\xA3"
                           "</number:currency-symbol>";

// The truth value has to stay last, since FormatsXlsx looks for it in the last row. The percent
// formula divides B2 by B3, about 0.001, yet stores 0.25: printing "25%" shows that the stored
// result is used and not a new calculation. In the bracket case -1234.5 fails the condition
// value()>=0, so N41 itself applies and its brackets stand in place of the minus sign.
const std::vector<FormatCase>& Cases() {
  static const std::vector<FormatCase> cases = {
      {"general", "", 1234.5678, "office:value-type=\"float\" office:value=\"1234.5678\"",
       "<number:number-style style:name=\"N0\"><number:number number:min-integer-digits=\"1\"/></number:number-style>",
       "1234.5678"},
      {"fixed", "0.00", 1234.5, "office:value-type=\"float\" office:value=\"1234.5\"",
       "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
       "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style>",
       "1234.50"},
      {"thousands", "#,##0.00", 1234567.891, "office:value-type=\"float\" office:value=\"1234567.891\"",
       "<number:number-style style:name=\"N4\">" + kGrouped + "</number:number-style>", "1,234,567.89"},
      {"currency", "[$\xC2\xA3-809]#,##0.00;-[$\xC2\xA3-809]#,##0.00", 1234.5,
       "office:value-type=\"currency\" office:currency=\"GBP\" office:value=\"1234.5\"",
       "<number:currency-style style:name=\"N110P0\" style:volatile=\"true\">" + kPound + kGrouped +
           "</number:currency-style><number:currency-style style:name=\"N110\"><style:text-properties "
           "fo:color=\"#ff0000\"/><number:text>-</number:text>" + kPound + kGrouped +
           "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N110P0\"/></number:currency-style>",
       "\xA3" "1,234.50"},
      {"percent", "0.00%", 0.1234, "office:value-type=\"percentage\" office:value=\"0.1234\"",
       "<number:percentage-style style:name=\"N11\"><number:number number:decimal-places=\"2\" "
       "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\"/><number:text>%</number:text>"
       "</number:percentage-style>",
       "12.34%"},
      {"percent formula", "0%", 0.25,
       "table:formula=\"of:=[.B2]/[.B3]\" office:value-type=\"percentage\" office:value=\"0.25\"",
       "<number:percentage-style style:name=\"N10\"><number:number number:decimal-places=\"0\" "
       "number:min-decimal-places=\"0\" number:min-integer-digits=\"1\"/><number:text>%</number:text>"
       "</number:percentage-style>",
       "25%", true},
      {"scientific", "0.00E+00", 12345, "office:value-type=\"float\" office:value=\"12345\"",
       "<number:number-style style:name=\"N12\"><number:scientific-number number:decimal-places=\"2\" "
       "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" number:min-exponent-digits=\"2\" "
       "number:exponent-interval=\"1\" number:forced-exponent-sign=\"true\"/></number:number-style>",
       "1.23E+04"},
      {"fraction", "# ?/?", 3.5, "office:value-type=\"float\" office:value=\"3.5\"",
       "<number:number-style style:name=\"N13\"><number:fraction number:min-integer-digits=\"0\" "
       "number:min-numerator-digits=\"1\" number:min-denominator-digits=\"1\"/></number:number-style>",
       "3 1/2"},
      {"day month year", "dd/mm/yyyy", 45363, "office:value-type=\"date\" office:date-value=\"2024-03-12\"",
       "<number:date-style style:name=\"N37\"><number:day number:style=\"long\"/><number:text>/</number:text>"
       "<number:month number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
       "</number:date-style>",
       "12/03/2024"},
      {"long date", "d mmmm yyyy", 45363, "office:value-type=\"date\" office:date-value=\"2024-03-12\"",
       "<number:date-style style:name=\"N38\"><number:day/><number:text> </number:text><number:month "
       "number:style=\"long\" number:textual=\"true\"/><number:text> </number:text><number:year "
       "number:style=\"long\"/></number:date-style>",
       "12 March 2024"},
      {"iso date", "yyyy-mm-dd", 45363, "office:value-type=\"date\" office:date-value=\"2024-03-12T00:00:00\"",
       "<number:date-style style:name=\"N39\"><number:year number:style=\"long\"/><number:text>-</number:text>"
       "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
       "</number:date-style>",
       "2024-03-12"},
      {"time", "hh:mm", 8.5 / 24, "office:value-type=\"time\" office:time-value=\"PT08H30M00S\"",
       "<number:time-style style:name=\"N40\"><number:hours number:style=\"long\"/><number:text>:</number:text>"
       "<number:minutes number:style=\"long\"/></number:time-style>",
       "08:30"},
      {"negative in brackets", "#,##0.00;(#,##0.00)", -1234.5, "office:value-type=\"float\" office:value=\"-1234.5\"",
       "<number:number-style style:name=\"N41P0\" style:volatile=\"true\">" + kGrouped +
           "</number:number-style><number:number-style style:name=\"N41\"><number:text>(</number:text>" + kGrouped +
           "<number:text>)</number:text><style:map style:condition=\"value()&gt;=0\" "
           "style:apply-style-name=\"N41P0\"/></number:number-style>",
       "(1,234.50)"},
      {"text", "@", 0, "office:value-type=\"string\"",
       "<number:text-style style:name=\"N100\"><number:text-content/></number:text-style>", "00123"},
      {"boolean", "", 1, "office:value-type=\"boolean\" office:boolean-value=\"true\"",
       "<number:boolean-style style:name=\"N99\"><number:boolean/></number:boolean-style>", "TRUE"},
  };
  return cases;
}

// The .ods as LibreOffice saves it: data styles and cell styles among the
// automatic styles of content.xml, the default cell style in styles.xml.
std::string FormatsOds() {
  std::string styles, rows;
  const auto& cases = Cases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const FormatCase& c = cases[i];
    const std::string style = "ce" + std::to_string(i + 1);
    // Stays empty for a case without a style, and the cell then names no style at all.
    std::string dataStyle;
    if (!c.odsStyle.empty()) {
      styles += c.odsStyle;
      // The style the cell names is the last one of the case (N110, not N110P0).
      const size_t at = c.odsStyle.rfind("style:name=\"");
      // 12 is the length of style:name=" and the name runs to the next quote. The
      // style:apply-style-name of a map further on does not match the search, as it has a hyphen
      // where the search has a colon; so the currency case gives N110.
      dataStyle = c.odsStyle.substr(at + 12, c.odsStyle.find('"', at + 12) - at - 12);
      // The cell reaches its number style in two steps: the cell names ce1, ce2 and so on, and
      // that cell style names the data style.
      styles += "<style:style style:name=\"" + style + "\" style:family=\"table-cell\" "
                "style:parent-style-name=\"Default\" style:data-style-name=\"" + dataStyle + "\"/>";
    }
    // A filler that matches no expected value, so a printout that copied the saved text instead of
    // formatting the value would fail. The string cell has no value attribute, so its text is its
    // content and must be the real one.
    const std::string text = std::string(c.label) == "text" ? "00123" : "shown by the program";
    rows += "<table:table-row table:style-name=\"ro1\"><table:table-cell office:value-type=\"string\" "
            "calcext:value-type=\"string\"><text:p>" + std::string(c.label) + "</text:p></table:table-cell>"
            "<table:table-cell" + (dataStyle.empty() ? "" : " table:style-name=\"" + style + "\"") + " " + c.odsCell +
            "><text:p>" + text + "</text:p></table:table-cell></table:table-row>";
  }
  const std::string ns = OdsNamespaces();
  // The null date is day zero of the serial numbers the .xlsx cells use. One repeated row element
  // stands for the more than a million empty rows under the cases, and the named range ends at
  // B15, the row of the fifteenth case.
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + ns +
      "><office:automatic-styles><style:style style:name=\"co1\" style:family=\"table-column\">"
      "<style:table-column-properties fo:break-before=\"auto\" style:column-width=\"1.8in\"/></style:style>"
      "<style:style style:name=\"co2\" style:family=\"table-column\">"
      "<style:table-column-properties fo:break-before=\"auto\" style:column-width=\"1.2in\"/></style:style>"
      "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties "
      "style:row-height=\"0.178in\" style:use-optimal-row-height=\"true\"/></style:style>" +
      styles +
      "</office:automatic-styles><office:body><office:spreadsheet><table:calculation-settings "
      "table:automatic-find-labels=\"false\"><table:null-date table:date-value=\"1899-12-30\"/>"
      "</table:calculation-settings><table:table table:name=\"Formats\" table:style-name=\"ta1\">"
      "<table:table-column table:style-name=\"co1\" table:default-cell-style-name=\"Default\"/>"
      "<table:table-column table:style-name=\"co2\" table:number-columns-repeated=\"1023\" "
      "table:default-cell-style-name=\"Default\"/>" +
      rows +
      "<table:table-row table:style-name=\"ro1\" table:number-rows-repeated=\"1048559\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row></table:table>"
      "<table:named-expressions><table:named-range table:name=\"Values\" table:base-cell-address=\"$Formats.$B$1\" "
      "table:cell-range-address=\"$Formats.$B$1:.$B$15\"/></table:named-expressions>"
      "</office:spreadsheet></office:body></office:document-content>";
  // Defines the "Default" style that every ce style has as its parent and that the columns name
  // for their cells.
  const std::string stylesXml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " + ns +
      "><office:styles><style:default-style style:family=\"table-cell\"><style:text-properties "
      "fo:font-size=\"10pt\"/></style:default-style><style:style style:name=\"Default\" style:family=\"table-cell\"/>"
      "</office:styles></office:document-styles>";
  return MakeOds(content, stylesXml);
}

// The same sheet as .xlsx: format codes, a truth value, a formula's result.
std::string FormatsXlsx() {
  BookSheet sheet{"Formats", {}};
  const auto& cases = Cases();
  for (const FormatCase& c : cases) {
    // The text case is tested first because its content is a string and not c.value. The truth
    // value starts as a plain number here and is changed in the finished XML below.
    BookCell value = std::string(c.label) == "text" ? TextCell("00123")
                     : c.formula                    ? FormulaCell("B2/B3", c.value, c.xlsxFormat, c.shown)
                                                    : NumberCell(c.value, c.xlsxFormat, c.shown);
    if (std::string(c.label) == "text") value.format = "@";
    sheet.rows.push_back({TextCell(c.label), value});
  }
  // Taken as separate parts, not as a finished archive, so that the sheet's XML can still be
  // edited before it is zipped.
  auto parts = XlsxArchiveParts(Book{{sheet}});
  // The truth value: a number cell made a boolean one.
  const std::string row = std::to_string(cases.size());
  for (auto& part : parts)
    if (part.name == "xl/worksheets/sheet1.xml") {
      // Has to match the writer's output to the letter. The cell carries no style attribute in
      // this pattern, which goes with the empty format code of the boolean case.
      const std::string plain = "<c r=\"B" + row + "\"><v>1</v></c>";
      const size_t at = part.data.find(plain);
      // With no match the cell stays the number 1, and the expected TRUE is what has to reveal it.
      if (at != std::string::npos) part.data.replace(at, plain.size(), "<c r=\"B" + row + "\" t=\"b\"><v>1</v></c>");
    }
  return MakeZip(parts);
}

class FormatParity : public OfficePrinting {
protected:
  // Column B of every row, as printed.
  std::map<std::string, std::string> PrintedValues(const std::string& name, const std::string& bytes) {
    // Without this, a second print that wrote nothing would leave the first one's output to be
    // read as its own. Removing a file that does not exist yet is no error.
    std::filesystem::remove(root_.File("Testout.txt"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a map.
    // The gridlines are needed for reading back: they put the '|' between the cells.
    EXPECT_EQ(PrintSheet(name, bytes, 0, {.gridlines = true}), 0) << name;
    std::map<std::string, std::string> values;
    for (const auto& page : TextPages())
      for (const std::string& line : page) {
        // Passes over blank lines, the rules that start with '+' and whatever stands outside the
        // table.
        if (line.empty() || line[0] != '|') continue;
        const auto cells = SplitCells(line);
        // Cell 0 is the row number, 1 the label and 2 the value, so "| 2 | fixed | 1234.50 |"
        // stores "1234.50" under "fixed". The line of column letters is stored too, as "B" under
        // "A", which no case asks for. Trimming leaves the alignment in the column out of the
        // comparison.
        if (cells.size() >= 3) values[Trim(cells[1])] = Trim(cells[2]);
      }
    return values;
  }
};

TEST_F(FormatParity, EveryFormatPrintsTheSameFromOdsAndXlsx) {
  UseLinePrinter();
  const auto ods = PrintedValues("formats.ods", FormatsOds());
  const auto xlsx = PrintedValues("formats.xlsx", FormatsXlsx());
  for (const FormatCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    // Stops the test at a label that was not printed, since at() below would throw for it.
    ASSERT_TRUE(ods.count(c.label));
    ASSERT_TRUE(xlsx.count(c.label));
    // Each file is compared with the expected text and not with the other file, so the same
    // mistake in both does not pass as agreement.
    EXPECT_EQ(ods.at(c.label), c.shown);
    EXPECT_EQ(xlsx.at(c.label), c.shown);
  }
}

} // namespace
