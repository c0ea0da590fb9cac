// Paragraph wrapping of the page layer on a driver whose metrics give
// 5 characters per line, so every break can be seen in the bytes.
#include "pressmark/pressmark.h"
#include "tests/pressmark/page_layer/recording_driver_fixture.h"
#include "tests/support/test_support.h"

#include <string>
#include <vector>

using namespace quillory::test;

namespace {

// Each test has its own fixture with freshly reset driver state and at most one open job. root_ is
// declared first, so a device root exists before SetUp writes the configuration that
// PagOpenByConfig reads.
class Wrapping : public ::testing::Test {
protected:
  void SetUp() override {
    RecordingDriver::Configure();
    ASSERT_TRUE(driver_.loaded());
    // 50 dots at 10 dots per character: 5 characters per line; 100 lines.
    driver_.state().pitch = 10;
    driver_.state().pageWidth = 50;
    driver_.state().pageHeight = 2000;
    driver_.state().charHeight = 20;
  }
  void TearDown() override {
    // Closes the job of a test that ended without Close(), also after a failed ASSERT. Close()
    // sets job_ to null, so no job is closed twice.
    if (job_) {
      EXPECT_EQ(PagClose(job_), PRN_OK);
    }
  }
  void Open() {
    ASSERT_EQ(PagOpenByConfig(&job_), PRN_OK);
    int width = 0, height = 0;
    ASSERT_EQ(PagGetPageExtent(job_, &width, &height), PRN_OK);
    ASSERT_EQ(width, 5);
    // Drops whatever opening the job sent, so the stream compared later holds just what the test
    // prints.
    stream().clear();
  }
  void Close() {
    EXPECT_EQ(PagClose(job_), PRN_OK);
    job_ = nullptr;
  }
  std::string& stream() { return driver_.state().stream; }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  RecordingDriver driver_;
  PrnJob job_ = nullptr;
};

struct ParagraphCase {
  const char* name;
  std::u16string pending; // printed with PagPrintText before the paragraph
  std::u16string text;
  std::string expected;
};

TEST_F(Wrapping, ParagraphsBreakAtWordsAndLineEnds) {
  // With "xyz" pending, two of the five columns are left. "abcdef" does not fit there, so the
  // pending line ends first and the word is cut on fresh lines, "abcde" and "f". With a leading
  // space, that space still goes on the pending line, giving "xyz ". "ab\r\nc" is five characters
  // counting CR and LF, "ab\r\ncd" is six and has to be wrapped.
  const std::vector<ParagraphCase> cases = {
      {"exactly a line", u"", u"abcde", "abcde\r\n"},
      {"split at the space", u"", u"abc def", "abc \r\ndef\r\n"},
      {"word longer than a line", u"", u"abcdefghijkl", "abcde\r\nfghij\r\nkl\r\n"},
      {"space at the line end is skipped", u"", u"abcde   fg", "abcde\r\nfg\r\n"},
      {"short text keeps its line breaks", u"", u"ab\r\nc", "ab\r\nc\r\n"},
      {"CR LF ends one line and is not printed", u"", u"ab\r\ncd", "ab\r\ncd\r\n"},
      {"LF alone", u"", u"ab\ncdefg", "ab\r\ncdefg\r\n"},
      {"empty line in the text stays", u"", u"ab\n\ncdef", "ab\r\n\r\ncdef\r\n"},
      {"line break right after a full line", u"", u"abcde\nfgh", "abcde\r\nfgh\r\n"},
      {"CR LF right after a full line", u"", u"abcde\r\nfgh", "abcde\r\nfgh\r\n"},
      {"spaces after a line break are skipped", u"", u"ab\r\n  cdefg", "ab\r\ncdefg\r\n"},
      {"tab in a wrapped line prints as a space", u"", u"a\tb cdef", "a b \r\ncdef\r\n"},
      {"tab in the last part is kept", u"", u"abcde f\tg", "abcde\r\nf\tg\r\n"},
      {"continues a pending line", u"xy", u"ab cdefg", "xyab \r\ncdefg\r\n"},
      {"first word too long for the pending line moves down", u"xyz", u"abcdef", "xyz\r\nabcde\r\nf\r\n"},
      {"pending line ends at a leading space", u"xyz", u" abcdef", "xyz \r\nabcde\r\nf\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new job for each case puts the cursor back in column 1, so no case depends on the one
    // before.
    Open();
    if (!c.pending.empty()) {
      ASSERT_EQ(PagPrintText(job_, c.pending.c_str()), PRN_OK);
    }
    const WCHAR* text = c.text.c_str();
    // Starts at -1 so that the check for 0 proves the call wrote the flag.
    int pageFull = -1;
    EXPECT_EQ(PagPrintParagraph(job_, &text, 0, &pageFull), PRN_OK);
    EXPECT_EQ(pageFull, 0);
    EXPECT_EQ(text, c.text.c_str()); // untouched when the page did not fill
    EXPECT_EQ(stream(), c.expected);
    int column = 0;
    EXPECT_EQ(PagGetInfo(job_, 1, &column), PRN_OK);
    EXPECT_EQ(column, 1); // every paragraph ends its last line
    Close();
  }
}

TEST_F(Wrapping, TabSizeOpensTheParagraphWithLinesHoldingASpace) {
  Open();
  // A tab size of 2 gives two lines of one space each before the text, which then wraps as usual:
  // "abc " and "def".
  const WCHAR* text = u"abc def";
  int pageFull = 0;
  EXPECT_EQ(PagPrintParagraph(job_, &text, 2, &pageFull), PRN_OK);
  EXPECT_EQ(stream(), " \r\n \r\nabc \r\ndef\r\n");
}

// Prints a paragraph page by page as an application would: a new page after
// every call that reports a full one.
std::vector<int> PrintAcrossPages(PrnJob job, const WCHAR* text) {
  std::vector<int> consumed;
  const WCHAR* rest = text;
  // The limit ends the loop even if a call keeps reporting a full page without moving the pointer.
  for (int guard = 0; guard < 50; ++guard) {
    int pageFull = 0;
    const WCHAR* before = rest;
    EXPECT_EQ(PagPrintParagraph(job, &rest, 0, &pageFull), PRN_OK);
    if (!pageFull) break;
    // Counts how far the pointer moved, so skipped spaces and line breaks are included. The last
    // page does not fill and adds no entry.
    consumed.push_back(static_cast<int>(rest - before));
    EXPECT_EQ(PagNewPage(job), PRN_OK);
  }
  return consumed;
}

TEST_F(Wrapping, AFullPageHandsBackTheRestAndNothingIsPrintedTwice) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<int> consumed; // characters taken by each full page
    std::string expected;
  };
  // For "ab cd ef gh ij" the first page takes 5 + 1 + 5 + 1 = 12 characters: two full lines and
  // the space skipped after each. The "\f" is what the driver records for PagNewPage.
  const std::vector<Case> cases = {
      // Three lines per page leave two for a paragraph.
      {"words", u"ab cd ef gh ij", {12}, "ab cd\r\nef gh\r\n\fij\r\n"},
      {"word broken at the page end", u"abcdefghijklmn", {10}, "abcde\r\nfghij\r\n\fklmn\r\n"},
      {"line break at the page end", u"ab\ncd\nef", {6}, "ab\r\ncd\r\n\fef\r\n"},
      {"spaces at the page end", u"abcde  fghij   klm", {15}, "abcde\r\nfghij\r\n\fklm\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    ASSERT_EQ(PagSetOption(job_, 50, 3), PRN_OK);
    EXPECT_EQ(PrintAcrossPages(job_, c.text.c_str()), c.consumed);
    EXPECT_EQ(stream(), c.expected);
    Close();
  }
}

TEST_F(Wrapping, AParagraphStartingOnTheLastFreeLineReportsAFullPageAtOnce) {
  Open();
  ASSERT_EQ(PagSetOption(job_, 50, 3), PRN_OK);
  // Two of the three lines are used up here, and a paragraph leaves the last one free, so the call
  // below prints nothing and only moves the pointer past the two spaces.
  ASSERT_EQ(PagPrintLine(job_, u"one"), PRN_OK);
  ASSERT_EQ(PagPrintLine(job_, u"two"), PRN_OK);
  const std::u16string text = u"  abc defgh";
  const WCHAR* rest = text.c_str();
  int pageFull = 0;
  EXPECT_EQ(PagPrintParagraph(job_, &rest, 0, &pageFull), PRN_OK);
  EXPECT_EQ(pageFull, 1);
  EXPECT_EQ(rest, text.c_str() + 2); // leading white space is not handed back
  EXPECT_EQ(stream(), "one\r\ntwo\r\n");
}

TEST_F(Wrapping, EveryPageTakesALineEvenWithOneLinePerPage) {
  Open();
  ASSERT_EQ(PagSetOption(job_, 50, 1), PRN_OK);
  // Keeping the last line free would leave no room at all here, so one line is still printed per
  // page. Eleven characters go out as 5, 5 and a final "k", which fills no page.
  EXPECT_EQ(PrintAcrossPages(job_, u"abcdefghijk"), (std::vector<int>{5, 5}));
  EXPECT_EQ(stream(), "abcde\r\n\ffghij\r\n\fk\r\n");
}

TEST_F(Wrapping, AFailedWriteStopsTheParagraphAtOnce) {
  Open();
  // Text and line end are separate writes: "abc " and its CR LF succeed, and the text of the
  // second line is the first to fail. That one failed call is counted too, hence the difference of
  // 1 below.
  driver_.state().failWritesFrom = driver_.state().writes + 2; // the first line and its end get through
  const WCHAR* text = u"abc def ghi";
  int pageFull = 0;
  EXPECT_EQ(PagPrintParagraph(job_, &text, 0, &pageFull), PRN_ERR_PORT);
  EXPECT_EQ(stream(), "abc \r\n");
  EXPECT_EQ(driver_.state().writes - driver_.state().failWritesFrom, 1); // nothing tried after the failure
  int column = 0;
  EXPECT_EQ(PagGetInfo(job_, 1, &column), PRN_OK);
  // "def " is four characters, which moves the cursor from column 1 to 5 although the write
  // failed.
  EXPECT_EQ(column, 5); // the failed text still counts
}

} // namespace
