// Text flowed into a rectangle on the PCL printer: what PrnPrintInRect puts
// on the page must be exactly the lines its rules give, drawn where they
// give. Each case prints the flowed text on one page and the expected lines,
// drawn one by one with PrnDrawChars, on the next; the captured stream is
// decoded and the two pages compared dot for dot.
#include "pressmark/pressmark.h"
#include "tests/support/test_support.h"
#include "tools/decoders/pcl_decoder.h"

#include <string>
#include <vector>

using namespace quillory;
using namespace quillory::test;

namespace {

constexpr int kLeft = 150;
constexpr int kTop = 300;

struct Line {
  std::u16string text;
  int index; // line number in the rectangle
};

class PrintInRectOnPcl : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 4, .paper = u"Letter (8.5 x 11)"});
    ASSERT_EQ(PrnOpenByConfig(&job_), PRN_OK);
    ASSERT_EQ(PrnSetFont(job_, 10, u"Courier New"), PRN_OK);
    ASSERT_EQ(PrnGetCharHeight(job_, &h_), PRN_OK);
    ASSERT_GT(h_, 0);
    ASSERT_EQ(PrnGetCharsWidth(job_, u"x", 1, &p_), PRN_OK);
    int five = 0;
    PrnGetCharsWidth(job_, u"a Wz.", 5, &five);
    ASSERT_EQ(five, 5 * p_) << "a fixed-pitch face is needed";
  }
  int LineY(int index) const { return kTop + 10 + index * (h_ + 5); }

  // Ends the job and decodes the pages its stream holds.
  void CloseAndDecode(decode::DecodeResult* decoded) {
    ASSERT_EQ(PrnClose(job_), PRN_OK);
    job_ = nullptr;
    *decoded = decode::DecodePcl(root_.ReadFile("Testout.txt"));
    ASSERT_TRUE(decoded->ok()) << decoded->error;
  }

  // Flows the text, then draws the expected lines on the next page, and
  // compares the two decoded pages.
  void ExpectPage(const std::u16string& text, int width, int height, const std::vector<Line>& expected,
                  PrnTextRect* outRect, const WCHAR** unprinted) {
    PrnTextRect rect{kLeft, kTop, width, height};
    *unprinted = nullptr;
    ASSERT_EQ(PrnPrintInRect(job_, text.c_str(), unprinted, &rect), PRN_OK);
    *outRect = rect;
    ASSERT_EQ(PrnNewPage(job_), PRN_OK);
    for (const auto& line : expected) ASSERT_EQ(PrnDrawChars(job_, line.text.c_str(), kLeft, LineY(line.index)), PRN_OK);
    ASSERT_EQ(PrnNewPage(job_), PRN_OK);
    decode::DecodeResult decoded;
    ASSERT_NO_FATAL_FAILURE(CloseAndDecode(&decoded));
    ASSERT_EQ(decoded.pages.size(), 2u);
    EXPECT_EQ(decode::DescribeInkDifference(decoded.pages[0], decoded.pages[1]), "");
    EXPECT_EQ(decoded.pages[0].IsBlank(), expected.empty() || (expected.size() == 1 && expected[0].text.empty()));
  }
  void TearDown() override {
    if (job_) PrnClose(job_);
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  PrnJob job_ = nullptr;
  int h_ = 0;
  int p_ = 0;
};

TEST_F(PrintInRectOnPcl, WordsWrapAtTheMeasuredWidthWithAStrictFit) {
  // "bbbb" would end exactly at the right edge: a word as wide as the room
  // left does not fit and starts the next line. The tab is four spaces wide
  // and does not fit after "cc" either.
  const std::u16string text = u"aaaa bbbb cc\tdd";
  PrnTextRect rect{};
  const WCHAR* unprinted = nullptr;
  ExpectPage(text, 9 * p_, 1000, {{u"aaaa ", 0}, {u"bbbb cc", 1}, {u"    dd", 2}}, &rect, &unprinted);
  EXPECT_EQ(unprinted, nullptr);
  EXPECT_EQ(rect.height, 2 * (h_ + 5) + h_ + 10);
  EXPECT_EQ(rect.width, 9 * p_);
}

TEST_F(PrintInRectOnPcl, MeasuringDrawsNothing) {
  const std::u16string text = u"one two three four";
  PrnTextRect rect{kLeft, kTop, 8 * p_, 0};
  const WCHAR* unprinted = reinterpret_cast<const WCHAR*>(0x1);
  ASSERT_EQ(PrnPrintInRect(job_, text.c_str(), &unprinted, &rect), PRN_OK);
  EXPECT_EQ(unprinted, reinterpret_cast<const WCHAR*>(0x1)); // not written
  // "one two " / "three " / "four": three lines.
  EXPECT_EQ(rect.height, 2 * (h_ + 5) + h_ + 10);
  ASSERT_EQ(PrnNewPage(job_), PRN_OK);
  decode::DecodeResult decoded;
  ASSERT_NO_FATAL_FAILURE(CloseAndDecode(&decoded));
  ASSERT_EQ(decoded.pages.size(), 1u);
  EXPECT_TRUE(decoded.pages[0].IsBlank());
}

TEST_F(PrintInRectOnPcl, ARectangleLowerThanALineDrawsNothing) {
  const std::u16string text = u"hello";
  PrnTextRect rect{};
  const WCHAR* unprinted = nullptr;
  ExpectPage(text, 40 * p_, h_ - 1, {}, &rect, &unprinted);
  EXPECT_EQ(rect.height, 0);
  EXPECT_EQ(unprinted, text.c_str());
}

TEST_F(PrintInRectOnPcl, AnEmptyTextDrawsOneEmptyLine) {
  const std::u16string text;
  PrnTextRect rect{};
  const WCHAR* unprinted = nullptr;
  ExpectPage(text, 40 * p_, 1000, {{u"", 0}}, &rect, &unprinted);
  EXPECT_EQ(rect.height, h_ + 10);
}

TEST_F(PrintInRectOnPcl, ALongTextContinuesInASecondRectangleWithNothingLostOrDoubled) {
  const std::u16string text = u"alpha beta gamma delta epsilon zeta eta theta";
  const int width = 11 * p_;          // eleven characters a line
  const int twoLines = (h_ + 5) + h_ + 10;
  const int secondTop = kTop + 1000;
  PrnTextRect first{kLeft, kTop, width, twoLines};
  const WCHAR* rest = nullptr;
  ASSERT_EQ(PrnPrintInRect(job_, text.c_str(), &rest, &first), PRN_OK);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(std::u16string(rest), u"delta epsilon zeta eta theta");
  EXPECT_EQ(first.height, 2 * (h_ + 5));
  PrnTextRect second{kLeft, secondTop, width, 1000};
  const WCHAR* none = nullptr;
  ASSERT_EQ(PrnPrintInRect(job_, rest, &none, &second), PRN_OK);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(second.height, 3 * (h_ + 5) + h_ + 10);
  ASSERT_EQ(PrnNewPage(job_), PRN_OK);
  // The same lines drawn one by one: every word once, in order.
  const std::vector<std::pair<std::u16string, int>> expected = {
      {u"alpha beta", kTop + 10},         {u"gamma ", kTop + 10 + (h_ + 5)},
      {u"delta ", secondTop + 10},        {u"epsilon ", secondTop + 10 + (h_ + 5)},
      {u"zeta eta ", secondTop + 10 + 2 * (h_ + 5)}, {u"theta", secondTop + 10 + 3 * (h_ + 5)},
  };
  for (const auto& [line, y] : expected) ASSERT_EQ(PrnDrawChars(job_, line.c_str(), kLeft, y), PRN_OK);
  ASSERT_EQ(PrnNewPage(job_), PRN_OK);
  decode::DecodeResult decoded;
  ASSERT_NO_FATAL_FAILURE(CloseAndDecode(&decoded));
  ASSERT_EQ(decoded.pages.size(), 2u);
  EXPECT_FALSE(decoded.pages[0].IsBlank());
  EXPECT_EQ(decode::DescribeInkDifference(decoded.pages[0], decoded.pages[1]), "");
}

} // namespace
