// The report builder's binding and the text-file printer over it: a
// missing library, missing exports, and the lines a text file becomes.
#include "platform/loader.h"
#include "tests/support/test_support.h"
#include "tovaro/core/formwork_binding.h"
#include "tovaro/core/text_file_printer.h"
#include "formwork_stub_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory::tovaro {
namespace {

using test::RecordedBox;

class FormworkBindingTest : public ::testing::Test {
protected:
  // Each call writes the same in.txt, so a path from an earlier call then leads to the new bytes.
  std::string TextFile(const std::string& bytes) {
    root_.WriteFile("in.txt", bytes);
    return root_.File("in.txt").string();
  }
  test::DeviceRoot root_;
  test::MessageBoxRecorder boxes_;
};

using Boxes = std::vector<std::pair<std::string, std::string>>; // title, text

// Reduces the boxes to title and text, so one comparison checks their number, order and wording.
Boxes Shown(const test::MessageBoxRecorder& recorder) {
  Boxes shown;
  for (const RecordedBox& box : recorder.boxes()) shown.emplace_back(box.title, box.text);
  return shown;
}

TEST_F(FormworkBindingTest, MissingLibraryIsReportedAndTheJobEndsWithTwo) {
  SetFormworkLibraryName("formwork-absent");
  EXPECT_EQ(BindFormwork(), 24);
  EXPECT_EQ(CurrentFormworkBinding(), nullptr);
  // Drops whatever the direct binding showed, so the list below covers PrintTextFile alone.
  boxes_.clear();

  PrintTextFile(TextFile("hello\n"));
  // The job tries the binding itself, and its closing box shows 2, not the 24 that BindFormwork
  // returned.
  const Boxes expected{{"QYFormwork", "Could not find QYFormwork.dll!"},
                                          {"Quillory", "Error occurred: 2"}};
  EXPECT_EQ(Shown(boxes_), expected);
  EXPECT_EQ(CurrentFormworkBinding(), nullptr);
  // The name is kept outside the fixture, so it is set again before other tests run.
  SetFormworkLibraryName("");
}

TEST_F(FormworkBindingTest, MissingExportsDoNothingAndGiveTheirFixedAnswers) {
  {
    StubLibrary stub("formwork-no-create");
    PrintTextFile(TextFile("a\nb\n"));
    // No report could be made: the job stops before any text.
    EXPECT_EQ(stub.Log(), std::vector<std::string>{});
    EXPECT_EQ(Shown(boxes_), (Boxes{{"Quillory", "Failed to initiate Print Job"}}));
    EXPECT_EQ(CurrentFormworkBinding(), nullptr);
  }
  boxes_.clear();
  {
    StubLibrary stub("formwork-no-execute");
    // The text goes through before execute is reached, so this missing export shows only at the
    // end of the job, unlike a missing create.
    PrintTextFile(TextFile("a\nb"));
    EXPECT_EQ(stub.Lines(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(stub.Log().front(), "create");
    // FormworkExecute is missing: the forwarder answers 2.
    EXPECT_EQ(Shown(boxes_), (Boxes{{"Quillory", "Error occurred: 2"}}));
    EXPECT_EQ(CurrentFormworkBinding(), nullptr);
  }
}

TEST_F(FormworkBindingTest, ACompleteJobRunsInOrderAndShowsItsResult) {
  StubLibrary stub("formwork-recorder");
  PrintTextFile(TextFile("first\nsecond"));
  // One text call is made for each line, all of them between begin and end, and destroy comes
  // last, after execute.
  EXPECT_EQ(stub.Log(), (std::vector<std::string>{"create", "begin Lettrin", "text first|0|Times New Roman|10|00",
                                                  "text second|0|Times New Roman|10|00", "end", "execute",
                                                  "destroy"}));
  EXPECT_TRUE(boxes_.boxes().empty()); // 0 shows nothing
  EXPECT_EQ(CurrentFormworkBinding(), nullptr);

  // Reset with 101, the job shows a text of its own, while the 2 above appeared as a bare number.
  // The first job left no boxes, so exactly one is expected.
  stub.Reset(101);
  PrintTextFile(TextFile("x"));
  EXPECT_EQ(Shown(boxes_), (Boxes{{"Quillory", "Print is out of paper."}}));
}

TEST_F(FormworkBindingTest, BindingResolvesEveryExportOfTheRealLibrary) {
  SetFormworkLibraryName("");
  ASSERT_EQ(BindFormwork(), 0);
  const FormworkBinding* b = CurrentFormworkBinding();
  ASSERT_NE(b, nullptr);
  const void* entries[] = {reinterpret_cast<void*>(b->getPageExtent), reinterpret_cast<void*>(b->create),
                           reinterpret_cast<void*>(b->addText), reinterpret_cast<void*>(b->addTableCell),
                           reinterpret_cast<void*>(b->execute), reinterpret_cast<void*>(b->endFooter)};
  for (const void* entry : entries) EXPECT_NE(entry, nullptr);
  // BindFormwork was called directly here, so the test has to unbind as well; PrintTextFile leaves
  // no binding behind, as the null checks above show.
  UnbindFormwork();
  EXPECT_EQ(CurrentFormworkBinding(), nullptr);
}

TEST_F(FormworkBindingTest, AFileThatCannotBeOpenedPrintsAndShowsNothing) {
  // With a working library in place, an empty log means the job stopped at the file, before
  // create.
  StubLibrary stub("formwork-recorder");
  PrintTextFile((root_.path() / "missing.txt").string());
  EXPECT_TRUE(stub.Log().empty());
  EXPECT_TRUE(boxes_.boxes().empty());
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Two CR or LF characters in a row, in either order or both alike, make one break. In "A\r\r\rB"
// the first two end "A" and the third ends an empty line. What follows the last break is one more
// line even if empty, so an empty file prints one empty line. The byte E9 arrives as the UTF-8
// pair C3 A9.
TEST_F(FormworkBindingTest, TextFileLinesEndAtEachKindOfBreak) {
  const LineCase cases[] = {
      {"crlf and a double line feed", "A\r\nB\n\nC", {"A", "B", "C"}},
      {"carriage return alone", "A\rB", {"A", "B"}},
      {"bell", "A\aB", {"A", "B"}},
      {"line feed then carriage return", "A\n\rB", {"A", "B"}},
      {"three breaks keep an empty line", "A\r\r\rB", {"A", "", "B"}},
      {"final break leaves an empty last line", "A\n", {"A", ""}},
      {"empty file", "", {""}},
      {"code page text", "caf\xE9", {"caf\xC3\xA9"}},
  };
  StubLibrary stub("formwork-recorder");
  for (const LineCase& c : cases) {
    // One stub serves all cases, so its record is reset before each.
    stub.Reset(0);
    PrintTextFile(TextFile(c.bytes));
    EXPECT_EQ(stub.Lines(), c.lines) << c.name;
  }
}

TEST_F(FormworkBindingTest, LinesAcrossFiveThousandByteBlocksPrintWhole) {
  // 12000 bytes of numbered lines; the breaks fall on both sides of the
  // block edges, and one CR LF pair is split by the edge at 5000.
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; bytes.size() < 12000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), 'x');
    // Catches the line whose break would pass byte 4999 and puts filler in its place. The text is
    // then 5001 bytes long with the break, so this happens only once.
    if (bytes.size() < 4999 && bytes.size() + line.size() + 2 > 4999) {
      line = std::string(4999 - bytes.size(), 'y'); // its CR is byte 4999, its LF byte 5000
    }
    expected.push_back(line);
    bytes += line + "\r\n";
  }
  // If other line lengths made a line end exactly at 4999, the replacement would be skipped; this
  // check stops the test then, instead of letting it pass without a split pair.
  ASSERT_EQ(bytes.substr(4999, 2), "\r\n");
  expected.push_back(""); // after the final break
  StubLibrary stub("formwork-recorder");
  PrintTextFile(TextFile(bytes));
  EXPECT_EQ(stub.Lines(), expected);
}

// Feed returns only the lines completed by its block. The CR ends "ab", and the LF that opens the
// next block belongs to the same break, so no empty line appears. "cd" is held back until "e\n"
// completes it as "cde". Finish gives what follows the last break, here nothing.
TEST(TextLineSplitterTest, ABreakPairSplitByTheBlockEdgeIsOneBreak) {
  TextLineSplitter splitter;
  EXPECT_EQ(splitter.Feed("ab\r"), (std::vector<std::string>{"ab"}));
  EXPECT_EQ(splitter.Feed("\ncd"), std::vector<std::string>{});
  EXPECT_EQ(splitter.Feed("e\n"), (std::vector<std::string>{"cde"}));
  EXPECT_EQ(splitter.Finish(), "");
}

} // namespace
} // namespace quillory::tovaro
