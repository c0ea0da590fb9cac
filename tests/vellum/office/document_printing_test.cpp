// Documents printed through CVellumDoc::Print(path, ...): a ".psw" document
// is report markup, a ".txt" file its lines; the file's name heads every
// page and the page number closes it when asked.
#include "tests/vellum/office/office_printing_fixture.h"
#include "tests/vellum/page_ink.h"

using namespace quillory;
using namespace quillory::test;

namespace {

// The page's lines that hold something.
std::vector<std::string> Filled(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  // Trimming only decides whether a line counts; the line itself is kept with its indentation, so
  // tests can still compare columns.
  for (const auto& line : lines)
    if (!Trim(line).empty()) out.push_back(line);
  return out;
}

// This SetUp replaces the one inherited from the fixture and does not call it, so whatever the
// tests need has to come from UseLinePrinter or the fixture's construction.
class DocumentPrinting : public OfficePrinting {
protected:
  void SetUp() override { UseLinePrinter(); } // 79 characters a line, 60 lines a page
};

TEST_F(DocumentPrinting, TheFileNameHeadsAndThePageNumberClosesEveryPage) {
  std::string markup = "<html><body><PAGEHEADER><p>Quarterly letter</p></PAGEHEADER>";
  for (int i = 1; i <= 150; ++i) markup += "<p>Line " + std::to_string(i) + "</p>";
  root_.WriteFile("letter.psw", markup + "</body></html>");
  ASSERT_EQ(PrintDocument("letter.psw", {.header = true, .pageNumbers = true}), 0);
  const auto pages = TextPages();
  // Name, header and page number take three of the 60 lines, leaving at most 57 for the body, so
  // 150 lines need three pages or more.
  ASSERT_GE(pages.size(), 3u);
  // Runs on across the pages; ending at 151 proves that no line was lost or repeated at a page
  // break.
  int nextLine = 1;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    ASSERT_EQ(pages[p].size(), 60u);
    const auto lines = Filled(pages[p]);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "letter.psw");
    EXPECT_EQ(lines[1], "Quarterly letter"); // the document's own header stays, under the name
    // The indentation is taken from the line itself, so only the text from the first P on is
    // checked here. Without a P the whole line is kept and the comparison fails.
    EXPECT_EQ(pages[p].back(), pages[p].back().substr(0, pages[p].back().find('P')) + "Page " + std::to_string(p + 1));
    // A seven-character text centred in 79 columns starts at 36; the tolerance allows for "Page
    // 1", one character shorter, and for rounding.
    EXPECT_NEAR(static_cast<double>(pages[p].back().find('P')), (79 - 7) / 2.0, 1.5);
    for (size_t i = 2; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], "Line " + std::to_string(nextLine++));
  }
  EXPECT_EQ(nextLine, 151);
  // Clears the first print's output, so that the pages read below come from the second one.
  std::filesystem::remove(root_.File("Testout.txt"));

  // Neither when the boxes are cleared.
  ASSERT_EQ(PrintDocument("letter.psw", {}), 0);
  for (const auto& page : TextPages()) {
    const auto lines = Filled(page);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Quarterly letter");
    EXPECT_EQ(lines.back().find("Page"), std::string::npos);
  }
}

// CR LF, a lone CR and a lone LF each end one line, an empty line keeps its place, and the
// extension is recognised in capitals.
TEST_F(DocumentPrinting, ATextFilePrintsItsLinesAsTheyStand) {
  root_.WriteFile("notes.TXT", "first\r\nsecond\rthird\n\n  indented\nlast without a break");
  ASSERT_EQ(PrintDocument("notes.TXT", {.pageNumbers = true}), 0);
  const auto pages = TextPages();
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> top(pages[0].begin(), pages[0].begin() + 6);
  EXPECT_EQ(top, (std::vector<std::string>{"first", "second", "third", "", "  indented", "last without a break"}));
  EXPECT_EQ(Trim(pages[0].back()), "Page 1");
}

// Result 1 is a path that cannot be read as a file, 5 a kind that is not printed, 8 a document
// with nothing in it. A missing .doc gives 1, so existence is decided before kind. The requested
// name and page number do not make an empty document printable.
TEST_F(DocumentPrinting, FilesThatCannotBePrintedGiveTheirResultsAndPrintNothing) {
  root_.WriteFile("report.doc", "a word-processor file not converted");
  root_.WriteFile("picture.pdf", "%PDF-1.4");
  root_.WriteFile("empty.txt", "");
  root_.WriteFile("blank.txt", " \r\n\t\n\n");
  root_.WriteFile("empty.psw", "<html><body><PAGEHEADER><p>only a header</p></PAGEHEADER></body></html>");
  std::filesystem::create_directory(root_.File("folder.psw"));
  const struct {
    std::string name;
    int result;
  } cases[] = {
      {"missing.psw", 1}, {"missing.txt", 1}, {"missing.doc", 1}, {"folder.psw", 1},
      {"report.doc", 5},  {"picture.pdf", 5}, {"empty.txt", 8},   {"blank.txt", 8},
      {"empty.psw", 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintDocument(c.name, {.header = true, .pageNumbers = true}), c.result) << c.name;
    EXPECT_FALSE(Printed()) << c.name;
  }
  CVellumDoc doc;
  EXPECT_EQ(doc.Print(static_cast<const WCHAR*>(nullptr), Prefs{}.bytes(), kProgress), 1);
  EXPECT_EQ(doc.Print(u"", Prefs{}.bytes(), kProgress), 1);
}

TEST_F(DocumentPrinting, APrinterDriverThatCannotBeLoadedIsAConnectionError) {
  // Replaces the configuration from SetUp. The files written next are printable, so the 3 can only
  // come from the driver, for documents and sheets alike.
  WriteTestConfig({.driver = u"drv-nothing.dll", .portType = 4});
  root_.WriteFile("note.txt", "hello\n");
  EXPECT_EQ(PrintDocument("note.txt", {}), 3);
  root_.WriteFile("book.csv", "a,b\n");
  EXPECT_EQ(PrintSheet("book.csv", "a,b\n", 0, {}), 3);
  EXPECT_FALSE(Printed());
}

} // namespace
