// The page layer through the whole stack: the line-printer driver sending
// to a loopback listener through the real port library, bytes compared
// exactly. 79 characters per line and 60 lines per page on "8.5 x 11".
#include "pressmark/pressmark.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"

#include <string>
#include <vector>

using namespace quillory::test;

namespace {

class PageOnLinePrinter : public ::testing::Test {
protected:
  void Configure(const std::u16string& paper = u"8.5 x 11") {
    WriteLoopbackConfig(u"drv-lineprinter.dll", capture_.port(), paper);
  }
  void Open() {
    Configure();
    ASSERT_EQ(PagOpenByConfig(&job_), PRN_OK);
  }
  // Closes the job and returns everything the printer received.
  std::string CloseAndCollect() {
    EXPECT_EQ(PagClose(job_), PRN_OK);
    job_ = nullptr;
    return capture_.WaitForBytes();
  }
  void TearDown() override {
    if (job_) PagClose(job_);
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  TcpCapture capture_;
  PrnJob job_ = nullptr;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST_F(PageOnLinePrinter, PageExtentInCharactersAndLinesByPaper) {
  struct Case {
    std::u16string paper;
    int width, height;
  };
  for (const auto& c : std::vector<Case>{{u"8.5 x 11", 79, 60}, {u"3.5 x 8", 30, 48}, {u"Cont. feed", 30, 600}}) {
    SCOPED_TRACE(std::string(c.paper.begin(), c.paper.end()));
    Configure(c.paper);
    ASSERT_EQ(PagOpenByConfig(&job_), PRN_OK);
    int width = 0, height = 0;
    EXPECT_EQ(PagGetPageExtent(job_, &width, &height), PRN_OK);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(PagClose(job_), PRN_OK);
    job_ = nullptr;
  }
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PageOnLinePrinter, ParagraphsArriveAsWrappedLines) {
  struct Case {
    const char* name;
    std::u16string text;
    int tabSize;
    std::string expected;
  };
  const std::string a79 = Repeat('a', 79);
  const std::vector<Case> cases = {
      {"exactly 79 characters", Wide(a79), 0, a79 + "\r\n"},
      {"a word of 170 characters", Wide(Repeat('b', 170)), 0,
       Repeat('b', 79) + "\r\n" + Repeat('b', 79) + "\r\n" + Repeat('b', 12) + "\r\n"},
      {"CR LF in a short text goes to the printer", u"one\r\ntwo", 0, "one\r\ntwo\r\n"},
      {"CR LF in a long text ends the line", Wide("Hello world\r\nSecond part " + Repeat('x', 70)), 0,
       "Hello world\r\nSecond part \r\n" + Repeat('x', 70) + "\r\n"},
      {"tabs", Wide("col1\tcol2 " + Repeat('y', 70) + "\tz"), 2,
       " \r\n \r\ncol1 col2 \r\n" + Repeat('y', 70) + "\tz\r\n"},
      {"code page", u"caf\u00e9 \u20ac", 0, "caf\xe9 \x80\r\n"},
  };
  Open();
  std::string expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WCHAR* text = c.text.c_str();
    int pageFull = -1;
    EXPECT_EQ(PagPrintParagraph(job_, &text, c.tabSize, &pageFull), PRN_OK);
    EXPECT_EQ(pageFull, 0);
    expected += c.expected;
  }
  EXPECT_EQ(CloseAndCollect(), expected);
}

TEST_F(PageOnLinePrinter, AParagraphFillsThePageAndContinuesAfterANewPage) {
  // Words of 39 characters: two of them and a space make a full line.
  std::vector<std::string> words;
  std::u16string text;
  for (char c = 'a'; c < 'a' + 8; ++c) {
    words.push_back(Repeat(c, 39));
    text += (text.empty() ? u"" : u" ") + Wide(words.back());
  }
  Open();
  ASSERT_EQ(PagSetOption(job_, 50, 4), PRN_OK);
  const WCHAR* rest = text.c_str();
  int pageFull = 0;
  EXPECT_EQ(PagPrintParagraph(job_, &rest, 0, &pageFull), PRN_OK);
  EXPECT_EQ(pageFull, 1);
  EXPECT_EQ(rest, text.c_str() + 6 * 40); // three lines printed, the page keeps its last one
  EXPECT_EQ(PagNewPage(job_), PRN_OK);
  int page = 0;
  EXPECT_EQ(PagGetInfo(job_, 3, &page), PRN_OK);
  EXPECT_EQ(page, 2);
  EXPECT_EQ(PagPrintParagraph(job_, &rest, 0, &pageFull), PRN_OK);
  EXPECT_EQ(pageFull, 0);
  std::string expected;
  for (size_t i = 0; i < words.size(); i += 2) {
    if (i == 6) expected += "\x0c";
    expected += words[i] + " " + words[i + 1] + "\r\n";
  }
  EXPECT_EQ(CloseAndCollect(), expected);
}

TEST_F(PageOnLinePrinter, LinesPagesAndJustificationByTheLayer) {
  Open();
  int value = 0;
  EXPECT_EQ(PagGetInfo(job_, 3, &value), PRN_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(PagGetInfo(job_, 4, &value), PRN_OK);
  EXPECT_EQ(value, 0); // the line printer cannot report a character height
  EXPECT_EQ(PagPrintText(job_, u"abc"), PRN_OK);
  EXPECT_EQ(PagPrintLine(job_, u"x"), PRN_OK);
  // The driver has no alignment option (the print manager answers 10), so
  // the layer pads: (79 - 6) / 2 = 36 spaces, and 73 to the right.
  EXPECT_EQ(PagSetOption(job_, 2, 1), PRN_ERR_BAD_OPTION);
  EXPECT_EQ(PagPrintLineJustified(job_, u"centre", 1), PRN_OK);
  EXPECT_EQ(PagPrintLineJustified(job_, u"right!", 2), PRN_OK);
  const unsigned char raw[] = {0x1B, '@'};
  EXPECT_EQ(PagWrite(job_, raw, 2), PRN_OK);
  EXPECT_EQ(PagGetInfo(job_, 1, &value), PRN_OK);
  EXPECT_EQ(value, 1); // raw bytes do not move the cursor
  EXPECT_EQ(PagNewPage(job_), PRN_OK);
  EXPECT_EQ(CloseAndCollect(),
            "abc\r\nx\r\n" + Repeat(' ', 36) + "centre\r\n" + Repeat(' ', 73) + "right!\r\n\x1b@\x0c");
}

TEST_F(PageOnLinePrinter, LinesPerPageOptionBreaksThePageAfterItsLastLine) {
  Open();
  ASSERT_EQ(PagSetOption(job_, 50, 20), PRN_OK);
  int width = 0, height = 0;
  EXPECT_EQ(PagGetPageExtent(job_, &width, &height), PRN_OK);
  EXPECT_EQ(height, 20);
  std::string expected;
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(PagPrintLine(job_, u"l"), PRN_OK);
    expected += "l\r\n";
  }
  expected += "\x0c"; // the 21st line end passes line 20
  EXPECT_EQ(PagSetFont(job_, 12, u"Courier New"), PRN_OK);
  EXPECT_EQ(PagGetPageExtent(job_, &width, &height), PRN_OK);
  EXPECT_EQ(height, 60);
  EXPECT_EQ(PagSetFont(job_, 12, u"Arial"), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(CloseAndCollect(), expected);
}

TEST_F(PageOnLinePrinter, PrintPageSendsTheWholeTextOverPages) {
  Configure();
  // 70 full lines: 59 fit on the first page (it keeps its last line), the
  // rest follow a form feed; no form feed after the text.
  std::u16string text;
  std::string expected;
  for (int line = 0; line < 70; ++line) {
    std::string left = Repeat(static_cast<char>('A' + line % 26), 39), right = Repeat(static_cast<char>('a' + line % 26), 39);
    text += (text.empty() ? u"" : u" ") + Wide(left + " " + right);
    if (line == 59) expected += "\x0c";
    expected += left + " " + right + "\r\n";
  }
  EXPECT_EQ(PagPrintPage(text.c_str()), PRN_OK);
  EXPECT_EQ(capture_.WaitForBytes(), expected);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PageOnLinePrinter, AFailedOpenIsReturnedAndLeavesNoPageLayer) {
  // A port that refuses the connection: take a free port and close it again.
  int closedPort = 0;
  {
    TcpCapture gone;
    closedPort = gone.port();
  }
  WriteLoopbackConfig(u"drv-lineprinter.dll", closedPort, u"8.5 x 11");
  int result = PagOpenByConfig(&job_);
  EXPECT_NE(result, PRN_OK);
  int width = 0, height = 0;
  EXPECT_EQ(PagGetPageExtent(job_, &width, &height), PRN_ERR_NOT_OPEN);
  EXPECT_EQ(PagClose(job_), PRN_OK); // the driver's record is released with the job
  job_ = nullptr;

  EXPECT_EQ(PagPrintPage(u"text"), PRN_ERR_NOT_OPEN);
  auto boxes = boxes_.boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().title, "PagPrintPage Error");
  EXPECT_EQ(boxes.back().text, "Error connecting to printer");
}

} // namespace
