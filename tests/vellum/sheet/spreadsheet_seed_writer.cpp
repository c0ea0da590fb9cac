// Writes the spreadsheet fuzzer's seed corpus: a small book in every format,
// and its parts for the wrapped targets.
#include "tests/support/seed_files.h"
#include "tests/vellum/sheet/spreadsheet_fuzz_input.h"

#include <string>
#include <vector>

namespace {

std::string For(quillory::test::FuzzTarget target, const std::string& bytes) {
  return std::string(1, static_cast<char>(target)) + bytes;
}

} // namespace

int main(int argc, char** argv) {
  using namespace quillory::test;
  using T = FuzzTarget;
  const Book book = FuzzBook();
  std::vector<SeedFile> seeds = {
      {"book.xlsx", For(T::kFile, WriteXlsx(book))},
      {"book.ods", For(T::kFile, WriteOds(book))},
      {"book.xml", For(T::kFile, WriteExcel2003Xml(book))},
      {"book.gnumeric", For(T::kFile, WriteGnumeric(book))},
      {"book.csv", For(T::kFile, WriteCsv(book.sheets[0]))},
      {"quoted.csv", For(T::kFile, "a;\"b;c\"\r\n\"say \"\"hi\"\"\";2\r\n")},
      {"sheet.xml", For(T::kXlsxSheet,
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>1234.5</v></c>"
                        "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"str\"><f>A1&amp;\"x\"</f><v>Itemx</v></c>"
                        "<c r=\"E1\" s=\"2\"><f>B1*2</f><v>2469</v></c></row>"
                        "<row r=\"3\"><c r=\"B3\" s=\"2\"><v>45351.5</v></c></row></sheetData></worksheet>")},
      {"styles.xml", For(T::kXlsxStyles,
                         "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                         "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00;[Red](#,##0.00);&quot;-&quot;\"/>"
                         "<numFmt numFmtId=\"165\" formatCode=\"dddd, mmmm d, yyyy h:mm:ss.000 AM/PM\"/>"
                         "<numFmt numFmtId=\"166\" formatCode=\"[$€-407] 0.0E+00 # ?/? 0%\"/></numFmts>"
                         "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
                         "<xf numFmtId=\"166\"/></cellXfs></styleSheet>")},
      {"strings.xml", For(T::kXlsxStrings,
                          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>Item</t></si>"
                          "<si><r><rPr><b/></rPr><t>Cat</t></r><r><t>egory</t></r></si></sst>")},
  };
  seeds.push_back({"content.xml", For(T::kOdsContent,
                                      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                                      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
                                      "<office:spreadsheet><table:table table:name=\"S\"><table:table-row>"
                                      "<table:table-cell office:value-type=\"float\" office:value=\"1.5\" "
                                      "table:number-columns-repeated=\"3\"/><table:table-cell office:value-type=\"date\" "
                                      "office:date-value=\"2024-02-29T08:30:00\"/><table:table-cell "
                                      "table:formula=\"of:=[.A1]*2\" office:value-type=\"float\" office:value=\"3\"/>"
                                      "</table:table-row><table:table-row table:number-rows-repeated=\"2\">"
                                      "<table:table-cell office:value-type=\"string\"><text:p>x</text:p>"
                                      "</table:table-cell></table:table-row></table:table></office:spreadsheet>"
                                      "</office:body></office:document-content>")});
  return WriteSeedFiles(argc, argv, seeds);
}
