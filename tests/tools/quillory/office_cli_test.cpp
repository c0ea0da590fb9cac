// Spreadsheets and documents from the command line: `quillory sheets` lists
// a book as the print dialog does, `quillory print` prints a sheet or a
// ".psw" document and says why when it cannot.
#include "tests/support/spreadsheet_writers.h"
#include "tests/support/test_support.h"
#include "tests/tools/quillory/quillory_program.h"
#include "tools/decoders/pcl_decoder.h"

using namespace quillory::test;

namespace {

TEST(OfficeCommandLine, SheetsListsTheBookInEveryFormatAsTheDialogDoes) {
  DeviceRoot root;
  const Book book = BudgetBook();
  const std::string expected = "Budget              120   8\n"
                               "Notes                 3   1\n";
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"b.ods", WriteOds(book)}, {"b.xlsx", WriteXlsx(book)}, {"b.pxl", WriteXlsx(book)},
           {"b.gnumeric", WriteGnumeric(book)}}) {
    root.WriteFile(name, bytes);
    ProgramRun run = Quillory({"sheets", root.File(name).string()});
    EXPECT_EQ(run.status, 0) << name << run.all();
    EXPECT_EQ(run.output, expected) << name;
  }
  ProgramRun missing = Quillory({"sheets", root.File("gone.ods").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.all().find("gone.ods: could not open the file (result 1"), std::string::npos) << missing.all();
  EXPECT_EQ(Quillory({"sheets"}).status, 2);
  ProgramRun help = Quillory({"sheets", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: quillory sheets"), std::string::npos);
}

TEST(OfficeCommandLine, PrintsASheetOrADocumentAndSaysWhyNot) {
  DeviceRoot root;
  root.WriteFile("b.ods", WriteOds(BudgetBook()));
  root.WriteFile("letter.psw", "<html><body><p>Dear customer,</p></body></html>");
  const std::string book = root.File("b.ods").string();

  ProgramRun sheet = Quillory({"print", book, "--sheet", "Notes", "--no-gridlines"});
  ASSERT_EQ(sheet.status, 0) << sheet.all();
  EXPECT_NE(sheet.output.find("Printed 1 page to"), std::string::npos) << sheet.all();
  EXPECT_TRUE(std::filesystem::exists(root.File("Testout.png"))) << sheet.all();
  quillory::decode::DecodeResult pages = quillory::decode::DecodePcl(root.ReadFile("Testout.txt"));
  ASSERT_TRUE(pages.ok()) << pages.error;
  EXPECT_EQ(pages.pages.size(), 1u); // Notes: three lines

  ProgramRun document = Quillory({"print", root.File("letter.psw").string(), "--no-page-numbers"});
  EXPECT_EQ(document.status, 0) << document.all();

  const struct {
    std::vector<std::string> args;
    int status;
    std::string says;
  } refusals[] = {
      {{"print", book, "--sheet", "3"}, 1, "has no sheet \"3\""},
      {{"print", book, "--sheet", "0"}, 1, "has no sheet \"0\""},
      {{"print", root.File("gone.ods").string()}, 1, "gone.ods: No such file or directory"},
      {{"print", book, "--no-file-name"}, 2, "--no-file-name is for documents (.psw and Word), and no file here is one"},
      {{"print", root.File("letter.psw").string(), "--landscape"}, 2, "--landscape is for spreadsheets, and no file here is one"},
  };
  for (const auto& r : refusals) {
    ProgramRun run = Quillory(r.args);
    EXPECT_EQ(run.status, r.status) << r.args.back() << run.all();
    EXPECT_NE(run.all().find(r.says), std::string::npos) << run.all();
  }
}

} // namespace
