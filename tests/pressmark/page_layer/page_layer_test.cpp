// The page layer's cursor, counts, alignment and error results on a driver
// whose metrics and answers the test chooses.
#include "platform/graphics/bitmap.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "tests/pressmark/page_layer/recording_driver_fixture.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace quillory::test;

namespace {

using DrawnAt = std::pair<int, int>;

class PageLayer : public ::testing::Test {
protected:
  void SetUp() override {
    RecordingDriver::Configure();
    ASSERT_TRUE(driver_.loaded());
  }
  // Closes a job the test left open, so closing is checked even where a test does not do it.
  // Close() clears job_, which keeps the job from being closed twice.
  void TearDown() override {
    if (job_) {
      EXPECT_EQ(PagClose(job_), PRN_OK);
    }
  }
  // Drops what opening itself sent to the driver, so a test sees only its own output. The recorded
  // options and the write count are not cleared here. Tests that need the calls made while opening
  // use PagOpenByConfig directly.
  void Open() {
    ASSERT_EQ(PagOpenByConfig(&job_), PRN_OK);
    state().stream.clear();
    state().calls.clear();
    state().draws.clear();
  }
  void Close() {
    EXPECT_EQ(PagClose(job_), PRN_OK);
    job_ = nullptr;
  }
  RecordingDriverState& state() { return driver_.state(); }
  // The kinds used here are 1 for the column, 2 for the line, 3 for the page and 4 for the
  // character height; the first three count from 1. Starting from -1 shows up a call that succeeds
  // without storing a value.
  int Info(int kind) {
    int value = -1;
    EXPECT_EQ(PagGetInfo(job_, kind, &value), PRN_OK);
    return value;
  }
  // The extent is in characters per line and lines per page, not in dots.
  std::pair<int, int> Extent() {
    std::pair<int, int> extent{-1, -1};
    EXPECT_EQ(PagGetPageExtent(job_, &extent.first, &extent.second), PRN_OK);
    return extent;
  }
  bool Called(const std::string& entry) {
    return std::find(state().calls.begin(), state().calls.end(), entry) != state().calls.end();
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  RecordingDriver driver_;
  PrnJob job_ = nullptr;
};

// Dots are divided by the metrics and rounded down: 1000 / 30 gives 33 characters and 2000 / 40
// gives 50 lines. A metric that is zero or refused falls back to 80 characters or 40 lines, each
// on its own, and a page-bitmap printer uses both fallbacks.
TEST_F(PageLayer, CountsComeFromThePageAndFontMetrics) {
  struct Case {
    const char* name;
    int pitch, charHeight, charHeightResult;
    bool rasterPage;
    int charsPerLine, linesPerPage;
  };
  // Page 1000 x 2000 dots.
  const std::vector<Case> cases = {
      {"measured", 30, 40, 0, false, 33, 50},
      {"no character height", 30, 40, PRN_ERR_NOT_SUPPORTED, false, 33, 40},
      {"zero character height", 30, 0, 0, false, 33, 40},
      {"no character width", 0, 40, 0, false, 80, 50},
      {"page-bitmap printer", 30, 40, 0, true, 80, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state().Reset();
    state().pageWidth = 1000;
    state().pageHeight = 2000;
    state().pitch = c.pitch;
    state().charHeight = c.charHeight;
    state().charHeightResult = c.charHeightResult;
    state().rasterPage = c.rasterPage;
    // Opened without Open(), which would clear the calls: the checks below look for the font calls
    // made during opening.
    ASSERT_EQ(PagOpenByConfig(&job_), PRN_OK);
    EXPECT_EQ(Extent(), std::make_pair(c.charsPerLine, c.linesPerPage));
    // Fonts reach the driver only outside page-bitmap mode.
    EXPECT_EQ(Called("PrnSetFont"), !c.rasterPage);
    EXPECT_EQ(Called("PrnSetFontOptions"), !c.rasterPage);
    Close();
  }
}

TEST_F(PageLayer, OpenStartsAtTheTopWithTheTextCapabilities) {
  // Set before opening, because the page layer's treatment of the printer is settled for the job
  // at that point.
  state().rasterPage = true;
  Open();
  EXPECT_EQ(Info(1), 1);
  EXPECT_EQ(Info(2), 1);
  EXPECT_EQ(Info(3), 1);
  PrnPrintCap cap{};
  ASSERT_EQ(PagGetPrintCap(job_, &cap), PRN_OK);
  EXPECT_EQ(ValuesOf(cap), (PrintCapValues{.graphical = 0, .rasterPage = 1, .capabilityMask = 0, .xResolution = 300,
                                           .yResolution = 300, .capabilityFlag = 1}));
  // Page-bitmap printers take no fonts: the call succeeds without the driver.
  EXPECT_EQ(PagSetFont(job_, 20, u"Arial"), PRN_OK);
  // Open() has cleared the calls, so this covers PagSetFont alone.
  EXPECT_FALSE(Called("PrnSetFont"));
}

TEST_F(PageLayer, CursorFollowsTextLinesAndPages) {
  state().pageWidth = 200;
  state().pageHeight = 60; // 3 lines of 20 dots
  Open();
  ASSERT_EQ(PagPrintText(job_, u"abc"), PRN_OK);
  EXPECT_EQ(Info(1), 4);
  ASSERT_EQ(PagPrintLine(job_, u"x"), PRN_OK); // ends the pending line first
  EXPECT_EQ(Info(1), 1);
  EXPECT_EQ(Info(2), 3);
  ASSERT_EQ(PagNewLine(job_), PRN_OK);
  EXPECT_EQ(Info(2), 4); // line 3 of 3 is still on the page
  ASSERT_EQ(PagNewLine(job_), PRN_OK);
  EXPECT_EQ(Info(2), 1); // past the last line: a new page
  EXPECT_EQ(Info(3), 2);
  // The first line end closes the pending "abc", the second belongs to "x" and the other two come
  // from the PagNewLine calls. The form feed follows the last of them.
  EXPECT_EQ(state().stream, "abc\r\nx\r\n\r\n\r\n\f");
}

TEST_F(PageLayer, LinesPerPageOptionHoldsUntilTheNextFontCall) {
  state().pageWidth = 200;
  state().pageHeight = 2000;
  Open();
  // Replaces the 100 lines that 2000 dots would give at 20 dots a line; the 20 characters per line
  // are unaffected.
  ASSERT_EQ(PagSetOption(job_, 50, 2), PRN_OK);
  EXPECT_EQ(Extent(), std::make_pair(20, 2));
  for (const char16_t* line : {u"a", u"b", u"c"}) ASSERT_EQ(PagPrintLine(job_, line), PRN_OK);
  EXPECT_EQ(state().stream, "a\r\nb\r\nc\r\n\f");
  EXPECT_TRUE(state().options.empty()); // option 50 never reaches the driver
  // A failing extended font leaves the counts as they are ...
  PrnFontEx font{};
  EXPECT_EQ(PagSetFontEx(job_, &font), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(Extent(), std::make_pair(20, 2));
  // ... any other font call recomputes them, even when the driver refuses it.
  state().setFontResult = PRN_ERR_NOT_SUPPORTED;
  EXPECT_EQ(PagSetFont(job_, 12, u"Nowhere"), PRN_ERR_NOT_SUPPORTED);
  // The lines are back to 2000 / 20 = 100, so the value set through option 50 is gone.
  EXPECT_EQ(Extent(), std::make_pair(20, 100));
}

TEST_F(PageLayer, OtherOptionsGoToTheDriver) {
  Open();
  state().setOptionResult = 0;
  EXPECT_EQ(PagSetOption(job_, 7, 3), PRN_OK);
  state().setOptionResult = PRN_ERR_NOT_SUPPORTED;
  // The driver's refusal is not passed through as it is: the page layer turns it into its own
  // error for a bad option.
  EXPECT_EQ(PagSetOption(job_, 8, 1), PRN_ERR_BAD_OPTION);
  EXPECT_EQ(state().options, (std::vector<std::pair<int, int>>{{7, 3}, {8, 1}}));
}

TEST_F(PageLayer, JustifiedLinesArePaddedWhenTheDriverCannotAlign) {
  state().pageWidth = 200; // 20 characters per line
  struct Case {
    int justification;
    std::u16string text;
    std::string expected;
  };
  // With 20 characters per line, "sixchr" leaves 14 free: centring (1) puts 7 spaces in front and
  // right alignment (2) all 14. Any other value, such as 5, prints at the left. A text of 20 or
  // more characters gets no padding and is sent whole.
  const std::vector<Case> cases = {
      {1, u"sixchr", std::string(7, ' ') + "sixchr\r\n"},
      {2, u"sixchr", std::string(14, ' ') + "sixchr\r\n"},
      {0, u"sixchr", "sixchr\r\n"},
      {5, u"sixchr", "sixchr\r\n"},
      {1, u"abcdefghijklmnopqrst", "abcdefghijklmnopqrst\r\n"},
      {2, u"abcdefghijklmnopqrstuv", "abcdefghijklmnopqrstuv\r\n"},
      {1, u"abcdefghijklmnopqrs", "abcdefghijklmnopqrs\r\n"}, // (20 - 19) / 2 = 0
      {2, u"abcdefghijklmnopqrs", " abcdefghijklmnopqrs\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "justification " << c.justification << ", " << c.text.size() << " chars");
    // A new job for each case starts with an empty stream and the cursor in column 1, so no
    // pending line is ended first.
    Open();
    EXPECT_EQ(PagPrintLineJustified(job_, c.text.c_str(), c.justification), PRN_OK);
    EXPECT_EQ(state().stream, c.expected);
    Close();
  }
}

TEST_F(PageLayer, JustifiedLineLeavesTheDriverToAlignWhenItCan) {
  state().pageWidth = 200;
  // Accepting the options makes the page layer rely on the driver, so no spaces appear in the
  // stream below.
  state().setOptionResult = 0;
  Open();
  ASSERT_EQ(PagPrintText(job_, u"ab"), PRN_OK);
  EXPECT_EQ(PagPrintLineJustified(job_, u"mid", 1), PRN_OK);
  EXPECT_EQ(PagPrintLineJustified(job_, u"end", 2), PRN_OK);
  EXPECT_EQ(state().stream, "ab\r\nmid\r\nend\r\n");
  // Option 2 turns centring on and option 3 right alignment; after each line option 1 returns to
  // the left, so later lines are not affected. The pending "ab" is ended before the first of these
  // lines.
  EXPECT_EQ(state().options, (std::vector<std::pair<int, int>>{{2, 1}, {1, 1}, {3, 1}, {1, 1}}));
}

TEST_F(PageLayer, FailuresAreReportedButTheCursorMovesOn) {
  state().pageWidth = 200;
  Open();
  // Takes the number of writes made so far as the starting point, so the very next write and those
  // after it fail.
  state().failWritesFrom = state().writes;
  EXPECT_EQ(PagPrintText(job_, u"abcd"), PRN_ERR_PORT);
  // Four characters still move the column from 1 to 5 although none of them was written.
  EXPECT_EQ(Info(1), 5);
  EXPECT_EQ(PagNewLine(job_), PRN_ERR_PORT); // a line that did not end stays
  EXPECT_EQ(Info(1), 5);
  EXPECT_EQ(Info(2), 1);
  EXPECT_EQ(PagPrintLine(job_, u"x"), PRN_ERR_PORT); // all steps run, the first failure is the result
  EXPECT_EQ(Info(1), 6);
  state().newPageResult = PRN_ERR_PORT;
  EXPECT_EQ(PagNewPage(job_), PRN_ERR_PORT);
  // Unlike a failed line end, a failed page end does move the cursor, to the first column of page
  // 2.
  EXPECT_EQ(Info(1), 1);
  EXPECT_EQ(Info(3), 2);
}

TEST_F(PageLayer, LogosAndBarcodesGoToTheHeadPositionAndLeaveTheCursor) {
  state().pageWidth = 200;
  Open();
  ASSERT_EQ(PagPrintText(job_, u"ab"), PRN_OK);
  EXPECT_EQ(PagDrawLogo(job_, 2, 3, u"LOGO1"), PRN_OK);
  const int type = 4;
  EXPECT_EQ(PagBarCode(job_, &type, u"12345", 60, 2, 5, 1), PRN_OK);
  ASSERT_EQ(state().draws.size(), 2u);
  EXPECT_EQ(state().draws[0].x, 0);
  EXPECT_EQ(state().draws[0].y, 0);
  EXPECT_EQ(state().draws[1].x, 0);
  EXPECT_EQ(state().draws[1].y, 0);
  // The column is still the one after "ab", so text printed next carries on where it stopped.
  EXPECT_EQ(Info(1), 3);
  EXPECT_EQ(Info(2), 1);
}

TEST_F(PageLayer, InfoReportsTheCharacterHeightAndRejectsUnknownKinds) {
  state().charHeight = 37;
  Open();
  EXPECT_EQ(Info(4), 37);
  int value = 1234;
  EXPECT_EQ(PagGetInfo(job_, 5, &value), 1);
  EXPECT_EQ(PagGetInfo(job_, 0, &value), 1);
  // An unknown kind answers 1 and leaves the caller's value alone.
  EXPECT_EQ(value, 1234);
  state().charHeightResult = PRN_ERR_NOT_SUPPORTED;
  // The height is asked for at each call and not remembered from opening: once the driver refuses,
  // the answer is 0 with a successful result.
  EXPECT_EQ(Info(4), 0);
}

// A 24-bit bottom-up BMP file of width x height white dots.
std::string WhiteBmp(int width, int height) {
  // Rounded up to a multiple of 4, as BMP rows must be; a width of 4 gives exactly 12 bytes.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
  std::string bmp;
  auto put16 = [&bmp](uint32_t v) { bmp += static_cast<char>(v & 0xFF), bmp += static_cast<char>(v >> 8 & 0xFF); };
  // Sends the low half first, and put16 the low byte first, which gives the little-endian order
  // BMP headers use.
  auto put32 = [&put16](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  bmp += "BM";
  put32(54 + imageBytes);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<uint32_t>(width));
  put32(static_cast<uint32_t>(height));
  put16(1);
  put16(24);
  put32(0);
  put32(imageBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  // Padding is filled with the same value as the dots, which does no harm because readers skip it.
  bmp.append(imageBytes, '\xFF');
  return bmp;
}

TEST_F(PageLayer, BitmapsAndImagesTakeTheLinesTheyCover) {
  state().pageWidth = 200;
  state().pageHeight = 200; // 10 lines of 20 dots
  root_.WriteFile("flow.bmp", WhiteBmp(4, 61));
  PrnImageSpec image{};
  image.size = sizeof image;
  const std::u16string path = quillory::FromUtf8(root_.File("flow.bmp").string());
  // The zeroed structure supplies the terminator, so the path must be shorter than the field.
  std::copy(path.begin(), path.end(), image.fileName);
  QyBitmap bitmap = qyCreateBitmap(8, 8, 24, 1);
  ASSERT_NE(bitmap, nullptr);
  Open();

  ASSERT_EQ(PagPrintText(job_, u"ab"), PRN_OK);
  // The lines covered are rounded down and added to the current line, 1 + 4 = 5, and the column
  // goes back to 1. No line end is sent for the unfinished "ab", as the stream check below shows.
  EXPECT_EQ(PagDrawBitmapStretch(job_, bitmap, 16, 90), PRN_OK); // 90 / 20: 4 lines
  EXPECT_EQ(Info(1), 1);
  EXPECT_EQ(Info(2), 5);

  image.width = image.height = -1;
  EXPECT_EQ(PagPrintImage(job_, &image), PRN_OK); // its own height, 61: 3 lines
  // The real height is written back into the structure, so it must be set again before the next
  // use.
  EXPECT_EQ(image.height, 61);
  EXPECT_EQ(Info(2), 8);

  image.flags = PRN_IMAGE_MEASURE_ONLY;
  // If this were printed, 200 dots would cover 10 lines and turn the page, so an unchanged line
  // proves that it was only measured.
  image.height = 200;
  image.width = 4;
  EXPECT_EQ(PagPrintImage(job_, &image), PRN_OK); // measured only: the cursor stays
  EXPECT_EQ(Info(2), 8);

  state().drawBitmapResult = PRN_ERR_PORT;
  EXPECT_EQ(PagDrawBitmapStretch(job_, bitmap, 16, 90), PRN_ERR_PORT);
  // A bitmap that failed takes no lines, unlike text, which moves the column even when writing
  // fails.
  EXPECT_EQ(Info(2), 8);
  state().drawBitmapResult = 0;

  EXPECT_EQ(PagDrawBitmapStretch(job_, bitmap, 16, 80), PRN_OK); // line 11 of 10: a new page
  EXPECT_EQ(Info(2), 1);
  EXPECT_EQ(Info(3), 2);

  std::vector<DrawnAt> at;
  for (const auto& d : state().draws) at.push_back({d.x, d.y});
  // Three entries for the two bitmaps and the image that succeeded; the refused bitmap is not
  // among them.
  EXPECT_EQ(at, (std::vector<DrawnAt>{{0, 0}, {0, 0}, {0, 0}})); // each at the head position
  EXPECT_EQ(state().stream, "ab\f");
  Close();

  // Page-bitmap printers print no bitmaps or images in the flow.
  state().rasterPage = true;
  Open();
  // Clears the measure-only flag, which would by itself keep the image from being drawn and make
  // the check below prove nothing.
  image.flags = 0;
  EXPECT_EQ(PagDrawBitmapStretch(job_, bitmap, 16, 90), PRN_OK);
  EXPECT_EQ(PagPrintImage(job_, &image), PRN_OK);
  EXPECT_TRUE(state().draws.empty());
  EXPECT_EQ(Info(2), 1);
  qyDeleteBitmap(bitmap);
}

TEST_F(PageLayer, ABitmapPrintedAtItsOwnSizeTakesItsOwnLines) {
  state().pageWidth = 200;
  state().pageHeight = 2000; // 100 lines of 20 dots
  QyBitmap bitmap = qyCreateBitmap(8, 45, 1, 1); // 45 / 20: 2 lines
  ASSERT_NE(bitmap, nullptr);
  Open();
  // A width or height of 0 or below prints the bitmap at its own size.
  const std::vector<std::pair<int, int>> sizes = {{-1, -1}, {0, 0}, {16, -100}, {-5, 90}};
  int line = 1;
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    EXPECT_EQ(PagDrawBitmapStretch(job_, bitmap, width, height), PRN_OK);
    // The expected line runs 3, 5, 7, 9, far from the end of the page, so no page change
    // interferes.
    line += 2;
    EXPECT_EQ(Info(2), line);
  }
  EXPECT_EQ(state().draws.size(), sizes.size());
  qyDeleteBitmap(bitmap);
}

// Every function that needs an open page-layer job, called with `job`.
std::vector<std::pair<const char*, std::function<int(PrnJob)>>> CallsNeedingAPageJob() {
  // Static, because the lambdas below capture nothing and are called after this function has
  // returned.
  static int barcodeType = 1;
  static PrnFontEx font{};
  return {
      {"PagPrintText", [](PrnJob j) { return PagPrintText(j, u"a"); }},
      {"PagPrintLine", [](PrnJob j) { return PagPrintLine(j, u"a"); }},
      {"PagPrintParagraph",
       [](PrnJob j) {
         const WCHAR* t = u"a";
         int full = 0;
         return PagPrintParagraph(j, &t, 1, &full);
       }},
      {"PagNewLine", [](PrnJob j) { return PagNewLine(j); }},
      {"PagNewPage", [](PrnJob j) { return PagNewPage(j); }},
      {"PagSetFont", [](PrnJob j) { return PagSetFont(j, 12, u"Courier"); }},
      {"PagSetFontEx", [](PrnJob j) { return PagSetFontEx(j, &font); }},
      {"PagSetFontOptions", [](PrnJob j) { return PagSetFontOptions(j, 0, 0, 0); }},
      {"PagWrite",
       [](PrnJob j) {
         const unsigned char b[] = {'a'};
         return PagWrite(j, b, 1);
       }},
      {"PagGetPageExtent",
       [](PrnJob j) {
         int w = 0, h = 0;
         return PagGetPageExtent(j, &w, &h);
       }},
      {"PagGetPrintCap",
       [](PrnJob j) {
         PrnPrintCap cap{};
         return PagGetPrintCap(j, &cap);
       }},
      {"PagGetInfo",
       [](PrnJob j) {
         int v = 0;
         return PagGetInfo(j, 1, &v);
       }},
      {"PagSetOption", [](PrnJob j) { return PagSetOption(j, 50, 10); }},
      {"PagPrintLineJustified", [](PrnJob j) { return PagPrintLineJustified(j, u"a", 1); }},
      {"PagDrawLogo", [](PrnJob j) { return PagDrawLogo(j, 1, 1, u"L"); }},
      {"PagBarCode", [](PrnJob j) { return PagBarCode(j, &barcodeType, u"1", 10, 1, 2, 0); }},
      {"PagGetPrinterStatus",
       [](PrnJob j) {
         int s = 0;
         return PagGetPrinterStatus(j, &s);
       }},
      {"PagRead",
       [](PrnJob j) {
         unsigned char b[4];
         int n = 4;
         return PagRead(j, b, &n, 10);
       }},
      {"PagReadMagCard", [](PrnJob j) { return PagReadMagCard(j, 0, 0, 0, 0, 0, 0, 0, 0); }},
  };
}

TEST_F(PageLayer, EveryCallNeedsAJobAndAnOpenPageLayer) {
  Open();
  // A null job, with the page layer open.
  for (const auto& [name, call] : CallsNeedingAPageJob()) EXPECT_EQ(call(nullptr), PRN_ERR_NOT_OPEN) << name;
  // Also clears job_, so TearDown does not close the job a second time.
  Close();
  // A job opened below the page layer has no page state.
  PrnJob plain = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&plain), PRN_OK);
  // Forgets the calls made by opening, so the empty list below speaks only for the refused calls.
  state().calls.clear();
  for (const auto& [name, call] : CallsNeedingAPageJob()) EXPECT_EQ(call(plain), PRN_ERR_NOT_OPEN) << name;
  EXPECT_TRUE(state().calls.empty()); // nothing reached the driver
  // Closed at the level it was opened on; it has no page state for PagClose to release.
  EXPECT_EQ(PrnClose(plain), PRN_OK);
}

TEST_F(PageLayer, PrintPageFlowsATextOverPagesAndCloses) {
  state().pageWidth = 50;  // 5 characters
  state().pageHeight = 60; // 3 lines
  // Opens and closes a job of its own, so neither Open() nor job_ is used here.
  EXPECT_EQ(PagPrintPage(u"ab cd ef gh ij kl mn"), PRN_OK);
  // Lines break at spaces, which are dropped: "ab cd" fills the 5 characters exactly. The page
  // ends after two lines and the remaining words go to the next.
  EXPECT_EQ(state().stream, "ab cd\r\nef gh\r\n\fij kl\r\nmn\r\n"); // no page end after the text
  ASSERT_FALSE(state().calls.empty());
  EXPECT_EQ(state().calls.back(), "PrnClose");
  EXPECT_TRUE(boxes_.boxes().empty());
  // The page state went with the job.
  int value = 0;
  // The address of a local variable serves as a handle that is not null but belongs to no open
  // job.
  EXPECT_EQ(PagGetInfo(reinterpret_cast<PrnJob>(&value), 1, &value), PRN_ERR_NOT_OPEN);
}

TEST_F(PageLayer, PrintPageReportsAPrinterItCannotReach) {
  // Replaces the configuration from SetUp, so the open inside PagPrintPage fails.
  WriteTestConfig({.driver = u"no-such-driver.dll"});
  EXPECT_EQ(PagPrintPage(u"text"), PRN_ERR_NOT_OPEN);
  auto boxes = boxes_.boxes();
  // Stops the test here if no box was shown, since back() needs at least one. Only the last box is
  // compared, so boxes shown earlier do not matter.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().title, "PagPrintPage Error");
  EXPECT_EQ(boxes.back().text, "Error connecting to printer");
}

} // namespace
