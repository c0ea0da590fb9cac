// Files a spreadsheet reader must refuse or survive: damaged and hostile
// archives, files that are no spreadsheets, sheets past the limits.
#include "tests/support/spreadsheet_writers.h"
#include "tests/support/zip_writer.h"
#include "vellum/sheet/archive_check.h"
#include "vellum/sheet/spreadsheet_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quillory::vellum {
namespace {

using Status = LoadOutcome::Status;

LoadOutcome Load(const std::string& bytes, const LoadLimits& limits = {}) {
  Workbook book;
  LoadOutcome outcome = LoadSpreadsheet(bytes, "Sheet1", &book, limits);
  if (!outcome.ok()) {
    EXPECT_TRUE(book.sheets.empty()) << "a refused file leaves no sheets";
  }
  return outcome;
}

// A part of an OpenDocument spreadsheet around the given table XML.
std::string OdsWithTable(const std::string& table, uint64_t repeatRows = 1) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
      "<office:body><office:spreadsheet><table:table table:name=\"S\">";
  std::string rows;
  for (uint64_t i = 0; i < repeatRows; ++i) rows += table;
  return test::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                        {"content.xml", head + rows + "</table:table></office:spreadsheet></office:body>"
                                                      "</office:document-content>"}});
}

TEST(BadSpreadsheet, RefusesTruncatedArchivesWhereverTheyAreCut) {
  const std::string xlsx = test::WriteXlsx(test::BudgetBook());
  for (size_t keep : {size_t{4}, size_t{30}, size_t{100}, xlsx.size() / 2, xlsx.size() - 23, xlsx.size() - 1}) {
    const LoadOutcome outcome = Load(xlsx.substr(0, keep));
    EXPECT_EQ(outcome.status, Status::kCannotOpen) << keep << " bytes";
    EXPECT_FALSE(outcome.reason.empty());
  }
  EXPECT_NE(Load(xlsx.substr(0, xlsx.size() / 2)).reason.find("central directory"), std::string::npos);
}

TEST(BadSpreadsheet, RefusesZipBombsBeforeTheyUnpack) {
  // 300 MiB of one row repeated, in about 300 KiB: past the 256 MiB limit
  // by its own headers, and again when its headers claim a few bytes.
  const std::string row = "<row><c><v>1</v></c></row>";
  const uint64_t repeat = (300ull << 20) / row.size();
  for (bool lying : {false, true}) {
    test::ZipEntry bomb{"content.xml", row, true};
    bomb.repeat = repeat;
    if (lying) bomb.declaredSize = 1000;
    const std::string zip =
        test::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false}, bomb});
    ASSERT_LT(zip.size(), 2u << 20);
    const LoadOutcome outcome = Load(zip);
    EXPECT_EQ(outcome.status, Status::kCannotOpen) << (lying ? "lying sizes" : "honest sizes");
    EXPECT_NE(outcome.reason.find(lying ? "more than it declares" : "more than 256 MiB"), std::string::npos)
        << outcome.reason;
  }
  // The same for Gnumeric's gzip stream, which declares no size at all.
  const LoadOutcome gzip = Load(test::Gzip("<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">" + row, repeat));
  EXPECT_EQ(gzip.status, Status::kCannotOpen);
  EXPECT_NE(gzip.reason.find("more than 256 MiB"), std::string::npos) << gzip.reason;
}

TEST(BadSpreadsheet, ChecksEveryPartOfAnArchive) {
  const std::string part = "<row/>";
  struct Case {
    const char* what;
    std::vector<test::ZipEntry> entries;
    ArchiveCheck::Status status;
  };
  test::ZipEntry wrongSize{"a.xml", part, false};
  wrongSize.declaredSize = 3;
  test::ZipEntry shortDeflated{"a.xml", part + part, true};
  shortDeflated.declaredSize = 20;
  const Case cases[] = {
      {"a sound archive", {{"a.xml", part}, {"b.xml", part, false}}, ArchiveCheck::Status::kOk},
      {"a stored part whose size is wrong", {wrongSize}, ArchiveCheck::Status::kDamaged},
      {"a deflated part longer than declared", {shortDeflated}, ArchiveCheck::Status::kDamaged},
  };
  for (const Case& c : cases) {
    const std::string zip = test::MakeZip(c.entries);
    EXPECT_EQ(CheckZipArchive(zip, 1 << 20, 100).status, c.status) << c.what;
  }
  // A flipped byte in the compressed data, an entry count past the limit,
  // an encrypted part, a part packed with an unknown method.
  std::string zip = test::MakeZip({{"a.xml", std::string(1000, 'x') + "end"}});
  std::string flipped = zip;
  flipped[40] ^= 0x55;
  EXPECT_EQ(CheckZipArchive(flipped, 1 << 20, 100).status, ArchiveCheck::Status::kDamaged);
  EXPECT_EQ(CheckZipArchive(test::MakeZip({{"a", "1"}, {"b", "2"}, {"c", "3"}}), 1 << 20, 2).status,
            ArchiveCheck::Status::kTooLarge);
  std::string encrypted = zip;
  encrypted[6] = 1; // local header flags
  encrypted[encrypted.find("PK\x01\x02") + 8] = 1;
  EXPECT_EQ(CheckZipArchive(encrypted, 1 << 20, 100).status, ArchiveCheck::Status::kUnsupported);
  std::string bzip = zip;
  bzip[bzip.find("PK\x01\x02") + 10] = 12;
  EXPECT_EQ(CheckZipArchive(bzip, 1 << 20, 100).status, ArchiveCheck::Status::kUnsupported);
  EXPECT_EQ(CheckGzipStream(test::Gzip("abc").substr(0, 12), 1 << 20, false).status, ArchiveCheck::Status::kDamaged);
  EXPECT_EQ(CheckGzipStream(test::Gzip("abc", 1000), 100, false).status, ArchiveCheck::Status::kTooLarge);
}

TEST(BadSpreadsheet, TellsWhatIsNoSpreadsheet) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"a PNG picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a spreadsheet"},
      {"an Excel 97 workbook", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), ".xls"},
      {"a zip of other things", test::MakeZip({{"hello.txt", "hello"}}), "not an OpenDocument"},
      {"report markup", "<html><body><p>Hello</p></body></html>", "not a spreadsheet"},
      {"a gzip of text", test::Gzip("just text"), "not a Gnumeric"},
  };
  for (const Case& c : cases) {
    const LoadOutcome outcome = Load(c.bytes);
    EXPECT_EQ(outcome.status, Status::kUnsupported) << c.what;
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << c.what << ": " << outcome.reason;
  }
}

TEST(BadSpreadsheet, RefusesMalformedXmlBeforeAnyReaderSeesIt) {
  // The readers stop the whole process on some malformed XML (an attribute
  // cut off at the end, a tag never closed): every XML part is checked
  // first, in archives, in gzip streams and on its own.
  const test::Book book = test::BudgetBook();
  const std::string xml = test::WriteExcel2003Xml(book);
  const std::string cutInAttribute = xml.substr(0, xml.find("ss:Type") + 4);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"Excel 2003 XML cut in an attribute", cutInAttribute, "damaged XML"},
      {"a mismatched tag in a worksheet",
       test::WriteXlsxWithPart(book, "xl/worksheets/sheet1.xml",
                               "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                               "<sheetData><row r=\"1\"></sheetData></worksheet>"),
       "xl/worksheets/sheet1.xml\" of the zip archive is damaged XML"},
      {"a document type in content.xml",
       test::WriteOdsWithPart(book, "content.xml",
                              "<!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>"),
       "document type declaration"},
      {"UTF-16 relationships", test::WriteXlsxWithPart(book, "_rels/.rels", std::string("\xFF\xFE<\0x\0/\0>\0", 10)),
       "damaged XML"},
      {"damaged Gnumeric XML", test::Gzip("<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\"><gnm:Sheets>"),
       "damaged XML"},
  };
  for (const Case& c : cases) {
    const LoadOutcome outcome = Load(c.bytes);
    EXPECT_EQ(outcome.status, Status::kCannotOpen) << c.what;
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << c.what << ": " << outcome.reason;
  }
}

TEST(BadSpreadsheet, RefusesDamagedPartsInsideASoundArchive) {
  const std::string cut = test::WriteXlsxSheetData("<row r=\"1\"><c r=\"A1\"><v>1</v></c><row");
  const LoadOutcome outcome = Load(cut);
  EXPECT_EQ(outcome.status, Status::kCannotOpen);
  EXPECT_NE(outcome.reason.find("damaged"), std::string::npos) << outcome.reason;
  // Well-formed XML the reader cannot take (a space in an end tag): it says
  // so on the standard error stream and returns as if the whole sheet was
  // read. The file is refused, and nothing shows on the stream.
  std::string xml = test::WriteExcel2003Xml(test::BudgetBook());
  for (size_t at = xml.find("</Cell>"); at != std::string::npos; at = xml.find("</Cell>", at + 1)) xml.insert(at + 6, " ");
  testing::internal::CaptureStderr();
  const LoadOutcome spaced = Load(xml);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(spaced.status, Status::kCannotOpen);
  EXPECT_NE(spaced.reason.find("expected '>'"), std::string::npos) << spaced.reason;
  EXPECT_EQ(said, "");
  const LoadOutcome badAddress = Load(test::WriteXlsxSheetData("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"));
  EXPECT_EQ(badAddress.status, Status::kCannotOpen) << badAddress.reason;
}

TEST(BadSpreadsheet, StopsAtTheLimits) {
  const std::string budget = test::WriteXlsx(test::BudgetBook());
  LoadLimits fewCells;
  fewCells.cells = 100;
  LoadLimits oneSheet;
  oneSheet.sheets = 1;
  LoadLimits smallFile;
  smallFile.fileBytes = 1000;
  EXPECT_NE(Load(budget, fewCells).reason.find("more than 100 cells"), std::string::npos);
  EXPECT_EQ(Load(budget, oneSheet).status, Status::kCannotOpen);
  EXPECT_NE(Load(budget, smallFile).reason.find("larger than"), std::string::npos);
  EXPECT_TRUE(Load(budget).ok());

  // A tiny file of repeated cells: 200 rows of 16384 columns is past the
  // two million cells a book may hold.
  const std::string repeated = OdsWithTable(
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\" "
      "table:number-columns-repeated=\"16384\"/></table:table-row>",
      200);
  ASSERT_LT(repeated.size(), 100000u);
  const LoadOutcome outcome = Load(repeated);
  EXPECT_EQ(outcome.status, Status::kCannotOpen);
  EXPECT_NE(outcome.reason.find("cells"), std::string::npos) << outcome.reason;

  // CSV past the cell limit.
  LoadLimits tenCells;
  tenCells.cells = 10;
  EXPECT_EQ(Load("1,2,3,4,5,6\n1,2,3,4,5,6\n", tenCells).status, Status::kCannotOpen);
}

TEST(BadSpreadsheet, TakesLongFieldsEmptyFilesAndFarCells) {
  // A CSV field of one megabyte, quoted, in the middle of a row.
  const std::string big(1 << 20, 'x');
  Workbook book;
  ASSERT_TRUE(LoadSpreadsheet("a,\"" + big + "\",c\n", "S", &book).ok());
  ASSERT_EQ(book.sheets[0].cells.size(), 3u);
  EXPECT_EQ(book.CellText(book.sheets[0].cells[1]), big);

  // An empty file is an empty sheet: nothing to print, but it opens.
  ASSERT_TRUE(LoadSpreadsheet("", "Empty", &book).ok());
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_TRUE(book.sheets[0].empty());

  // A cell at the last row and column a sheet has; one past it is dropped.
  ASSERT_TRUE(LoadSpreadsheet(test::WriteXlsxSheetData("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"
                                                       "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"),
                              "S", &book)
                  .ok());
  EXPECT_EQ(book.sheets[0].rowCount(), 1048575);
  EXPECT_EQ(book.sheets[0].columnCount(), 16383);
  ASSERT_TRUE(LoadSpreadsheet(OdsWithTable("<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell/>"
                                           "</table:table-row><table:table-row><table:table-cell "
                                           "office:value-type=\"float\" office:value=\"7\"/></table:table-row>"),
                              "S", &book)
                  .ok());
  EXPECT_TRUE(book.sheets[0].empty());
}

TEST(BadSpreadsheet, ReportsMissingAndUnreadableFiles) {
  Workbook book;
  LoadOutcome missing = LoadSpreadsheetFile("/nonexistent/folder/budget.pxl", &book);
  EXPECT_EQ(missing.status, Status::kCannotOpen);
  EXPECT_EQ(missing.reason, "No such file or directory");
  LoadOutcome folder = LoadSpreadsheetFile(std::filesystem::temp_directory_path().string(), &book);
  EXPECT_EQ(folder.status, Status::kCannotOpen);
  EXPECT_EQ(folder.reason, "not a regular file");
  if (getuid() != 0) {
    const auto file = std::filesystem::temp_directory_path() / ("qy-locked-" + std::to_string(getpid()) + ".csv");
    std::ofstream(file) << "a,b\n";
    std::filesystem::permissions(file, std::filesystem::perms::none);
    EXPECT_EQ(LoadSpreadsheetFile(file.string(), &book).reason, "Permission denied");
    std::filesystem::remove(file);
  }
}

} // namespace
} // namespace quillory::vellum
