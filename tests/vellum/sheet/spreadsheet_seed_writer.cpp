// Writes the spreadsheet fuzzer's seed corpus: a small book in every format,
// and its parts for the wrapped targets.
#include "tests/support/seed_files.h"
#include "tests/vellum/sheet/spreadsheet_fuzz_input.h"

#include <string>
#include <vector>

namespace {

// Puts the target in front of the payload as a single byte, with no length and no separator after
// it, and leaves the payload unchanged. A file named book.xlsx therefore begins with the target
// byte and holds the workbook from its second byte on, so it has to lose that byte before another
// program can read it as a workbook.
std::string For(quillory::test::FuzzTarget target, const std::string& bytes) {
  // The parentheses matter: std::string(1, c) is one copy of c, while braces would make a
  // two-character string out of 1 and c. The cast keeps just one byte, so target values have to
  // stay distinct within a byte. Appending a std::string goes by its length, which keeps zero
  // bytes inside binary formats.
  return std::string(1, static_cast<char>(target)) + bytes;
}

} // namespace

// Collects the whole corpus in memory as pairs of file name and content, then hands it over in one
// call at the end. A new seed needs a name not used by another entry and a call to For with the
// target that reads its kind of content; a part sent to the wrong target would exercise little
// beyond the rejection of foreign input.
int main(int argc, char** argv) {
  using namespace quillory::test;
  using T = FuzzTarget;
  // The same book goes through all five writers below, so those seeds differ in format and not in
  // content. CSV is written from a single sheet, which is why that entry takes sheets[0] and why
  // the book must have at least one sheet.
  const Book book = FuzzBook();
  // Whole documents go to kFile, single parts to their own targets. quoted.csv holds two rows of
  // two fields: a and b;c, then say "hi" and 2, so a separator and doubled quotes both occur
  // inside quotes. In sheet.xml, A1 has type s, so its 0 is an index into the shared strings and
  // not a number; with Item there, A1&"x" gives the stored Itemx, and B1*2 gives 2469 from 1234.5.
  // Row 2 is absent and row 3 starts at column B, which makes gaps. The two runs of the second
  // shared string join to Category.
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
  // The repeat counts make this small table larger than its markup: 1.5 fills columns A to C, the
  // date lands in D and the formula in E, and the second row stands for rows 2 and 3. The
  // formula's stored value agrees with its input, as A1*2 is 1.5*2 = 3. A change to the first
  // repeat count moves the cells after it.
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
  // An OpenDocument sheet as LibreOffice saves it: number styles with texts
  // and conditions, cell styles with fonts, alignment and wrapping, column
  // widths, header rows, merged and covered cells, a comment, named ranges.
  const std::string ns = OdsNamespaces();
  // The styles refer to one another by name, so renaming one means renaming its uses. N1 is the
  // form for negative amounts, and its map sends values of zero or more to N1P0; the cell with
  // -1234.5 uses ce1, hence N1, and fails that condition, which selects the form in parentheses.
  // ce2 takes its font and alignment from ce1 but its number format from N3. The time of 26 hours
  // goes past a day. The header row and the row repeated three times make four rows, matching the
  // named range A1 to C4. The pound sign is written as its two UTF-8 bytes.
  seeds.push_back(
      {"styled-content.xml",
       For(T::kOdsContent,
           "<office:document-content " + ns +
               "><office:automatic-styles>"
               "<number:currency-style style:name=\"N1P0\"><number:currency-symbol>\xC2\xA3</number:currency-symbol>"
               "<number:number number:decimal-places=\"2\" number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" "
               "number:grouping=\"true\"/></number:currency-style><number:currency-style style:name=\"N1\">"
               "<number:text>(</number:text><number:currency-symbol>\xC2\xA3</number:currency-symbol><number:number "
               "number:decimal-places=\"2\" number:grouping=\"true\"/><number:text>)</number:text><style:map "
               "style:condition=\"value()&gt;=0\" style:apply-style-name=\"N1P0\"/></number:currency-style>"
               "<number:percentage-style style:name=\"N2\"><number:number number:decimal-places=\"1\"/><number:text>%"
               "</number:text></number:percentage-style><number:date-style style:name=\"N3\"><number:day-of-week "
               "number:style=\"long\"/><number:text>, </number:text><number:day/><number:text> </number:text>"
               "<number:month number:textual=\"true\"/><number:text> </number:text><number:year number:style=\"long\"/>"
               "</number:date-style><number:time-style style:name=\"N4\" number:truncate-on-overflow=\"false\">"
               "<number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/><number:am-pm/>"
               "</number:time-style><number:number-style style:name=\"N5\"><number:fraction number:min-integer-digits=\"0\" "
               "number:min-numerator-digits=\"1\" number:denominator-value=\"16\"/></number:number-style>"
               "<number:number-style style:name=\"N6\"><number:scientific-number number:decimal-places=\"3\" "
               "number:min-exponent-digits=\"2\"/></number:number-style><number:boolean-style style:name=\"N7\">"
               "<number:boolean/></number:boolean-style>"
               "<style:style style:name=\"co1\" style:family=\"table-column\"><style:table-column-properties "
               "style:column-width=\"2.258cm\"/></style:style><style:style style:name=\"ta1\" style:family=\"table\" "
               "style:master-page-name=\"Default\"/>"
               "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\">"
               "<style:table-cell-properties fo:wrap-option=\"wrap\"/><style:paragraph-properties fo:text-align=\"center\"/>"
               "<style:text-properties fo:font-weight=\"bold\" fo:font-style=\"italic\" fo:font-size=\"14pt\"/>"
               "</style:style><style:style style:name=\"ce2\" style:family=\"table-cell\" style:parent-style-name=\"ce1\" "
               "style:data-style-name=\"N3\"/></office:automatic-styles><office:body><office:spreadsheet>"
               "<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/></table:calculation-settings>"
               "<table:table table:name=\"S\" table:style-name=\"ta1\" table:print-ranges=\"S.A1:S.D9\">"
               "<table:table-header-columns><table:table-column table:style-name=\"co1\"/></table:table-header-columns>"
               "<table:table-column table:number-columns-repeated=\"3\" table:visibility=\"collapse\" "
               "table:default-cell-style-name=\"ce2\"/><table:table-header-rows><table:table-row><table:table-cell "
               "table:number-columns-spanned=\"3\" table:number-rows-spanned=\"2\" office:value-type=\"string\">"
               "<text:p>Title <text:span>over</text:span><text:s text:c=\"3\"/>three</text:p><text:p>lines<text:line-break/>"
               "here</text:p><office:annotation><text:p>a comment</text:p></office:annotation></table:table-cell>"
               "<table:covered-table-cell table:number-columns-repeated=\"2\"/></table:table-row></table:table-header-rows>"
               "<table:table-row table:visibility=\"collapse\" table:number-rows-repeated=\"3\"><table:table-cell "
               "table:style-name=\"ce1\" office:value-type=\"currency\" office:value=\"-1234.5\"/><table:table-cell "
               "office:value-type=\"percentage\" office:value=\"0.125\"/><table:table-cell office:value-type=\"date\" "
               "office:date-value=\"2024-03-12\"/><table:table-cell office:value-type=\"time\" "
               "office:time-value=\"PT26H05M07.5S\"/><table:table-cell office:value-type=\"boolean\" "
               "office:boolean-value=\"false\"/><table:table-cell calcext:value-type=\"error\" table:formula=\"of:=1/0\">"
               "<text:p>#DIV/0!</text:p></table:table-cell></table:table-row></table:table><table:named-expressions>"
               "<table:named-range table:name=\"R\" table:base-cell-address=\"$S.$A$1\" "
               "table:cell-range-address=\"$S.$A$1:.$C$4\"/></table:named-expressions></office:spreadsheet>"
               "</office:body></office:document-content>")});
  // Page settings are reached in two steps: the master page Default names the layout pm1, and pm1
  // holds the print order and scaling. The cell style Default sets nothing itself, so its font
  // size has to come from the family's default style. As in the previous seed, the prefixes used
  // here, loext among them, must be declared by ns, or a parser that checks namespaces stops at
  // the first undeclared one.
  seeds.push_back(
      {"ods-styles.xml", For(T::kOdsStyles,
                         "<office:document-styles " + ns +
                             "><office:styles><style:default-style style:family=\"table-cell\"><style:text-properties "
                             "fo:font-size=\"10pt\"/></style:default-style><style:style style:name=\"Default\" "
                             "style:family=\"table-cell\"/></office:styles><office:automatic-styles><style:page-layout "
                             "style:name=\"pm1\"><style:page-layout-properties style:print-page-order=\"ltr\" "
                             "loext:scale-to-X=\"1\" loext:scale-to-Y=\"0\"/></style:page-layout></office:automatic-styles>"
                             "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"pm1\"/>"
                             "</office:master-styles></office:document-styles>")});
  // A workbook whose relationships name their parts by absolute paths.
  seeds.push_back({"absolute.rels",
                   For(T::kXlsxRelationships,
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/><Relationship Id=\"rId3\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                       "Target=\"/xl/sharedStrings.xml\"/><Relationship Id=\"rId4\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                       "Target=\"/xl/styles.xml\"/></Relationships>")});
  // This program reads none of its arguments itself; they pass through unchanged together with the
  // finished list, and the result becomes the exit status.
  return WriteSeedFiles(argc, argv, seeds);
}
