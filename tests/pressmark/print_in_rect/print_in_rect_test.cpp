// Text flowed into a rectangle: line breaks by measured widths, drawing and
// measuring, and continuing the unprinted rest in further rectangles. The
// cases are written in terms of the driver's own character height and
// pitch, so every backend of rect_printer.h runs them unchanged.
#include "pressmark/pressmark.h"
#include "tests/pressmark/print_in_rect/rect_printer.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace quillory::test;
using quillory::ToUtf8;

namespace {

constexpr int kLeft = 100;
constexpr int kTop = 200;

struct Outcome {
  int result = -1;
  PrnTextRect rect{};
  long unprinted = -1; // offset of the returned text pointer, -1 when not written
  std::vector<DrawnLine> drawn;
};

// Each case runs once per backend with a fresh printer and an open job. SetUp reads the character
// height and pitch through that job, and the helpers below turn line and character counts into
// dots from them: the first line lies 10 dots below the rectangle's top, and the next ones follow
// every h_ + 5 dots.
class PrintInRect : public ::testing::TestWithParam<RectBackend> {
protected:
  void SetUp() override {
    printer_ = GetParam().make();
    ASSERT_TRUE(printer_->Start());
    ASSERT_EQ(PrnOpenByConfig(&job_), PRN_OK);
    ASSERT_EQ(PrnGetCharHeight(job_, &h_), PRN_OK);
    // Width needs the open job, so the pitch can only be measured here. The cases multiply it by
    // character counts, which is why five mixed characters must measure exactly five pitches.
    p_ = Width(u"x");
    ASSERT_GT(p_, 0);
    ASSERT_EQ(Width(u"a Wz."), 5 * p_) << "the cases assume a fixed pitch";
    // Empties the record so that a case sees just the lines of its own Print calls.
    printer_->TakeDrawn();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, when the job may not have been
    // opened.
    if (job_) {
      EXPECT_EQ(PrnClose(job_), PRN_OK);
    }
  }

  int Width(const std::u16string& text) {
    int width = 0;
    EXPECT_EQ(PrnGetCharsWidth(job_, text.c_str(), static_cast<int>(text.size()), &width), PRN_OK);
    return width;
  }
  // Height that holds `lines` lines and stops before the next one.
  int HeightForLines(int lines) const { return lines * (h_ + 5) + h_ - 1; }
  // With h_ at 20 the lines lie at 210, 235 and 260. They count from kTop, so this holds only for
  // a Print call that keeps the default top.
  int LineY(int index) const { return kTop + 10 + index * (h_ + 5); }
  // The height reported for `lines` lines of a text that fit.
  int FittedHeight(int lines) const { return (lines - 1) * (h_ + 5) + h_ + 10; }

  // Prints the text once and gathers what the call changed. A height of 0 asks for measuring: the
  // needed height comes back in the rectangle and nothing is drawn.
  Outcome Print(const std::u16string& text, int width, int height, int top = kTop) {
    Outcome out;
    out.rect = {kLeft, top, width, height};
    const WCHAR* unprinted = nullptr;
    out.result = PrnPrintInRect(job_, text.c_str(), &unprinted, &out.rect);
    // The returned pointer points into text, so the difference is an index in 16-bit units. A
    // pointer left null keeps the -1.
    if (unprinted) out.unprinted = unprinted - text.c_str();
    out.drawn = printer_->TakeDrawn();
    return out;
  }
  std::vector<DrawnLine> Lines(std::initializer_list<std::u16string> texts) const {
    std::vector<DrawnLine> lines;
    for (const auto& t : texts) lines.push_back({t, kLeft, LineY(static_cast<int>(lines.size()))});
    return lines;
  }

  // Members are destroyed in reverse order, so the printer goes while the device root still
  // exists.
  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  std::unique_ptr<RectPrinter> printer_;
  PrnJob job_ = nullptr;
  int h_ = 0; // character height
  int p_ = 0; // pitch
};

TEST_P(PrintInRect, MeasuringDrawsNothingAndReportsTheDrawnHeight) {
  const std::u16string text = u"aaa bbb ccc";
  // Eight characters and one dot leave room for "aaa bbb " but not for the last word, which makes
  // two lines. With h_ at 20 the height is 55: 25 for the first line, 20 for the second and 10
  // more.
  Outcome measured = Print(text, 8 * p_ + 1, 0);
  EXPECT_EQ(measured.result, PRN_OK);
  EXPECT_TRUE(measured.drawn.empty());
  EXPECT_EQ(measured.unprinted, -1);
  EXPECT_EQ(measured.rect.height, FittedHeight(2));
  EXPECT_EQ(measured.rect.x, kLeft);
  EXPECT_EQ(measured.rect.width, 8 * p_ + 1);

  Outcome drawn = Print(text, 8 * p_ + 1, 1000);
  EXPECT_EQ(drawn.result, PRN_OK);
  EXPECT_EQ(drawn.drawn, Lines({u"aaa bbb ", u"ccc"}));
  EXPECT_EQ(drawn.rect.height, measured.rect.height);
  EXPECT_EQ(drawn.unprinted, -1);
}

TEST_P(PrintInRect, ARectangleLowerThanALineTakesNothing) {
  // Height 0 is left out because it means measuring.
  for (int height : {1, h_ - 1}) {
    SCOPED_TRACE(height);
    Outcome out = Print(u"some text", 50 * p_, height);
    EXPECT_EQ(out.result, PRN_OK);
    EXPECT_TRUE(out.drawn.empty());
    EXPECT_EQ(out.rect.height, 0);
    // Offset 0 hands the whole text back, unlike -1, which means nothing is left.
    EXPECT_EQ(out.unprinted, 0);
  }
}

// A token fits only while the line stays strictly narrower than the rectangle. At a pitch of 10,
// "abc def" measures 70 dots: it breaks at a width of 70 and stays whole at 71.
TEST_P(PrintInRect, LinesBreakWhereTheNextTokenNoLongerFits) {
  struct Case {
    const char* name;
    std::u16string text;
    int widthInChars;
    // Added to the whole characters. At a pitch of 10, 4 characters and 5 dots make 45: four
    // characters take 40 and a fifth would need 50.
    int extraDots;
    std::vector<std::u16string> lines;
  };
  const std::vector<Case> cases = {
      {"a word exactly as wide as the room left moves down", u"abc def", 7, 0, {u"abc ", u"def"}},
      {"a word as wide as the rectangle takes a line, no empty one before it", u"abc def", 3, 0, {u"abc", u"def"}},
      {"a tab wider than the rectangle takes a line of its own", u"\tab", 3, 0, {u"    ", u"ab"}},
      {"one dot more and it fits", u"abc def", 7, 1, {u"abc def"}},
      {"a tab is four spaces wide", u"\tab", 6, 1, {u"    ab"}},
      {"a tab is not narrower", u"\tab", 6, 0, {u"    ", u"ab"}},
      {"a space that does not fit is dropped", u"abc def", 3, 1, {u"abc", u"def"}},
      {"line feed ends the line", u"ab\ncd", 20, 0, {u"ab", u"cd"}},
      {"carriage return stays inside a word", u"ab\r\ncd", 20, 0, {u"ab\r", u"cd"}},
      {"carriage return after a space ends the line", u"ab \rcd", 20, 0, {u"ab ", u"cd"}},
      {"a word wider than the rectangle is cut", u"abcdefghij", 4, 5, {u"abcd", u"efgh", u"ij"}},
      {"the cut starts in the room left", u"xy abcdefghij", 4, 5, {u"xy a", u"bcde", u"fghi", u"j"}},
      // Each piece of a cut word ends its line, the last one too.
      {"a character wider than the rectangle gets a line", u"abc", 0, 5, {u"a", u"b", u"c", u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = c.widthInChars * p_ + c.extraDots;
    // Tall enough for every case, so only the width and the text itself cause breaks.
    Outcome out = Print(c.text, width, 10000);
    EXPECT_EQ(out.result, PRN_OK);
    std::vector<DrawnLine> expected;
    for (const auto& t : c.lines) expected.push_back({t, kLeft, LineY(static_cast<int>(expected.size()))});
    EXPECT_EQ(out.drawn, expected);
    EXPECT_EQ(out.rect.height, FittedHeight(static_cast<int>(c.lines.size())));
    EXPECT_EQ(out.unprinted, -1);
    // Measuring the same text agrees with what was drawn.
    EXPECT_EQ(Print(c.text, width, 0).rect.height, out.rect.height);
  }
}

TEST_P(PrintInRect, AnEmptyTextDrawsOneEmptyLine) {
  Outcome out = Print(u"", 10 * p_, 1000);
  EXPECT_EQ(out.result, PRN_OK);
  EXPECT_EQ(out.drawn, Lines({u""}));
  EXPECT_EQ(out.rect.height, h_ + 10);
  EXPECT_EQ(out.unprinted, -1);
  EXPECT_EQ(Print(u"", 10 * p_, 0).rect.height, h_ + 10);
}

TEST_P(PrintInRect, AFullRectangleReportsWhereTheRestBegins) {
  struct Case {
    const char* name;
    std::u16string text;
    int widthInChars;
    int extraDots;
    int lines;        // lines the rectangle holds
    long unprinted;   // where the rest begins
    std::vector<std::u16string> drawn;
  };
  const std::vector<Case> cases = {
      {"a word that did not fit", u"aaa bbb ccc", 4, 1, 1, 4, {u"aaa "}},
      {"the space at the break is used up", u"aaa bbb", 3, 1, 1, 4, {u"aaa"}},
      {"the line break at the end is used up", u"aaa\nbbb", 20, 0, 1, 4, {u"aaa"}},
      {"the drawn part of a cut word is not handed back", u"abcdefghijklmnop", 4, 5, 2, 8, {u"abcd", u"efgh"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rectangle ends one dot short of another line: for one line with h_ at 20 it is 44 high,
    // 25 for the line and 19 left over.
    Outcome out = Print(c.text, c.widthInChars * p_ + c.extraDots, HeightForLines(c.lines));
    EXPECT_EQ(out.result, PRN_OK);
    // The offset skips the space or line feed used up at the break: "aaa bbb" gives 4, not 3.
    EXPECT_EQ(out.unprinted, c.unprinted);
    // When text is left over, the height counts full line steps, 25 per line with h_ at 20,
    // instead of the FittedHeight reported when everything fits.
    EXPECT_EQ(out.rect.height, c.lines * (h_ + 5));
    std::vector<DrawnLine> expected;
    for (const auto& t : c.drawn) expected.push_back({t, kLeft, LineY(static_cast<int>(expected.size()))});
    EXPECT_EQ(out.drawn, expected);
  }
}

// White space cannot be compared directly: a space at a break may be dropped, line feeds end lines
// instead of being drawn, and a tab comes out as four spaces. The remaining characters must match
// in order and number.
std::u16string WithoutWhiteSpace(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') out += c;
  return out;
}

TEST_P(PrintInRect, ALongTextContinuesAcrossRectanglesWithNothingLostOrDoubled) {
  struct Case {
    const char* name;
    std::u16string text;
    int widthInChars;
    int linesPerRect;
  };
  std::u16string prose;
  for (int i = 0; i < 6; ++i) prose += u"The quick brown fox jumps over the lazy dog. ";
  const std::vector<Case> cases = {
      {"prose", prose, 20, 3},
      {"paragraphs", u"First line\nsecond line\n\nafter an empty one\nand the last", 12, 2},
      {"long words", u"ab " + std::u16string(50, u'x') + u" cd " + std::u16string(23, u'y'), 7, 2},
      {"tabs", u"\tindented text\n\tand more text after it", 9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WCHAR* rest = c.text.c_str();
    std::u16string printed;
    int rects = 0;
    // The limit of 200 ends the loop if the rest never runs out. The count also rises on the last
    // pass, so it equals the number of rectangles used.
    for (bool more = true; more && rects < 200; ++rects) {
      // Print returns an offset into this copy. The copy starts at rest, so the same offset moves
      // rest forward in the case's own text.
      std::u16string remaining(rest);
      Outcome out = Print(remaining, c.widthInChars * p_, HeightForLines(c.linesPerRect), kTop + 1000 * rects);
      ASSERT_EQ(out.result, PRN_OK);
      ASSERT_LE(static_cast<int>(out.drawn.size()), c.linesPerRect);
      for (const auto& line : out.drawn) {
        EXPECT_LT(Width(line.text), c.widthInChars * p_) << ToUtf8(line.text);
        printed += line.text;
      }
      more = out.unprinted >= 0;
      if (more) {
        ASSERT_GT(out.unprinted, 0) << "no progress";
        rest += out.unprinted;
      }
    }
    // With a single rectangle the case would not have tested any continuation.
    EXPECT_GT(rects, 1);
    EXPECT_EQ(ToUtf8(WithoutWhiteSpace(printed)), ToUtf8(WithoutWhiteSpace(c.text)));
  }
}

TEST_P(PrintInRect, RectanglesOneLineTallAlwaysTakeSomethingOfTheRest) {
  // A token that fills a whole line on its own: each one-line rectangle must
  // print it, or a caller continuing with the rest would get the same
  // position back for ever.
  struct Case {
    const char* name;
    std::u16string text;
    int widthInChars;
    std::vector<std::u16string> lines;
  };
  const std::vector<Case> cases = {
      {"words as wide as the rectangle", u"abc def ghi", 3, {u"abc", u"def", u"ghi"}},
      {"a tab wider than the rectangle", u"\tab", 3, {u"    ", u"ab"}},
      {"after a line break", u"ab\nabc", 3, {u"ab", u"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> lines;
    const WCHAR* rest = c.text.c_str();
    // At most three rectangles are expected; the limit keeps a failing run short.
    for (int rect = 0; rect < 10; ++rect) {
      std::u16string remaining(rest);
      Outcome out = Print(remaining, c.widthInChars * p_, HeightForLines(1));
      ASSERT_EQ(out.result, PRN_OK);
      for (const auto& line : out.drawn) lines.push_back(line.text);
      if (out.unprinted < 0) break;
      ASSERT_GT(out.unprinted, 0) << "no progress at " << (rest - c.text.c_str());
      rest += out.unprinted;
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// The line feed after a full rectangle belongs to the used part, so the first call returns offset
// 4, the start of "bbb". With offset 3 the next rectangle would open on the line feed and spend
// its only line on an empty one.
TEST_P(PrintInRect, ContinuedParagraphsStartWithoutAnEmptyLine) {
  const std::u16string text = u"aaa\nbbb\nccc";
  std::vector<std::u16string> lines;
  const WCHAR* rest = text.c_str();
  for (int rect = 0; rect < 3; ++rect) {
    std::u16string remaining(rest);
    Outcome out = Print(remaining, 20 * p_, HeightForLines(1));
    for (const auto& line : out.drawn) lines.push_back(line.text);
    if (out.unprinted < 0) break;
    rest += out.unprinted;
  }
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"aaa", u"bbb", u"ccc"}));
}

// The last argument makes the backend's name the end of each test's name, so it may hold only
// letters, digits and underscores. A further backend goes into Values.
INSTANTIATE_TEST_SUITE_P(Drivers, PrintInRect,
                         ::testing::Values(RectBackend{"RecordingDriver",
                                                       [] { return std::make_unique<RecordingRectPrinter>(); }}),
                         [](const auto& info) { return info.param.name; });

// Failures that only a driver under the test's control can produce.
class PrintInRectFailures : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(printer_.Start());
    ASSERT_EQ(PrnOpenByConfig(&job_), PRN_OK);
  }
  // Closing has to succeed after a failed draw as well.
  void TearDown() override { EXPECT_EQ(PrnClose(job_), PRN_OK); }
  DeviceRoot root_;
  RecordingRectPrinter printer_;
  PrnJob job_ = nullptr;
};

// The driver's port error reaches the caller as PRN_ERR_FAILED. The height and the text pointer
// are outputs and must keep their values when the call fails.
TEST_F(PrintInRectFailures, AFailedDrawStopsWithTheRecordsUntouched) {
  printer_.state().drawCharsResult = PRN_ERR_PORT;
  for (int height : {1000, 45}) {
    SCOPED_TRACE(height);
    PrnTextRect rect{10, 20, 100, height};
    // A pointer outside the text makes any write visible, even one that stores null; the check
    // compares addresses, not characters.
    const WCHAR* untouched = u"sentinel";
    const WCHAR* unprinted = untouched;
    EXPECT_EQ(PrnPrintInRect(job_, u"aaaa bbbb cccc dddd", &unprinted, &rect), PRN_ERR_FAILED);
    EXPECT_EQ(rect.height, height);
    EXPECT_EQ(unprinted, untouched);
  }
}

TEST_F(PrintInRectFailures, NoRectangleIsAFailureAndNoPointerIsAllowed) {
  EXPECT_EQ(PrnPrintInRect(job_, u"text", nullptr, nullptr), PRN_ERR_FAILED);
  PrnTextRect rect{0, 0, 100, 30};
  EXPECT_EQ(PrnPrintInRect(job_, u"aaaa bbbb cccc dddd", nullptr, &rect), PRN_OK);
  // At 10 dots per character the text needs more than one line, and 30 dots hold just one. The
  // height is one line step, 20 + 5, and the leftover goes unreported because no pointer was
  // given.
  EXPECT_EQ(rect.height, 25);
  PrnTextRect measure{0, 0, 100, 0};
  // A null text measures like an empty one: a single line, 20 + 10.
  EXPECT_EQ(PrnPrintInRect(job_, nullptr, nullptr, &measure), PRN_OK);
  EXPECT_EQ(measure.height, 30);
}

} // namespace
