// drv-oneil-4t and drv-oneil-2t through the print manager and the real port
// library: the bytes a printer on loopback receives, and round trips through
// the independent EZ stream decoder.
#include "drivers/common/driver_contract.h"
#include "interfaces/outlib.h"
#include "platform/graphics/graphics.h"
#include "platform/loader.h"
#include "platform/string_list.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "tests/drivers/receipt_support/receipt_test_support.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"
#include "tools/decoders/oneil_decoder.h"

#include <memory>
#include <string>
#include <vector>

using namespace quillory;
using namespace quillory::test;
using namespace std::string_literals;

namespace {

// Twenty-nine bytes in all: 22 NULs, ESC and six characters. The literal is split after \x1B
// because E is a hex digit and would otherwise be read as part of the escape; the same goes for
// the B and E of the block marks below.
const std::string kWake = std::string(22, '\0') + "\x1B" "EZ{LP}";
// Belongs to the page, not to the job: the 4T sends it even for a blank page, while the 2T has
// none.
const std::string kPrologue = "\x1B" "EZ{BACK:10}" "\x1B" "EZ{AHEAD:9}" "\x1B" "EZ{LP}";
const std::string kBlockStart = "\x1B" "B";
const std::string kBlockEnd = "\x1B" "E";
const std::string kRelink = "\x1B" "EZ{LP}";

// The expected geometry and framing of one driver. The tests build their expected streams from
// these values, so a model with other limits needs a new record rather than new tests.
struct Model {
  const char* name;
  std::u16string library;
  int lineBytes;         // L
  int blockLines;        // B
  std::string prologue;  // sent at the start of every page
  std::string restart;   // sent when a block is full
  int portraitWidth, portraitHeight, landscapeWidth, landscapeHeight;
};

// GoogleTest finds this by argument-dependent lookup and shows the model's name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const Model& model, std::ostream* out) { *out << model.name; }

// A line of 104 bytes is 832 dots, but the portrait canvas is 800 wide, so four zero bytes fill up
// each portrait line. In landscape the 824 rows of the picture run across the paper, which takes
// 103 bytes and leaves one to fill.
const Model k4T{"4T", u"drv-oneil-4t.dll", 104, 200, kPrologue, kBlockEnd + kRelink, 800, 1624, 832, 824};
// A line of 48 bytes is 384 dots, exactly the portrait width. The 400 landscape rows are 16 dots
// more than a line can carry. A full block is closed with nothing after it, unlike on the 4T.
const Model k2T{"2T", u"drv-oneil-2t.dll", 48, 100, "", kBlockEnd, 384, 1624, 384, 400};

// "G" and the run-length pairs of a line whose first byte is `first` and the
// rest zero.
std::string LineStartingWith(uint8_t first, int lineBytes) {
  // Each pair is a value and then its count. For 0xFF on 104 bytes that is FF 01 and 00 67, since
  // 103 zeros remain. The first operand has to be a std::string so that the NUL is appended as a
  // character.
  return "G"s + char(first) + '\x01' + '\0' + char(lineBytes - 1);
}

// Runs every test once for each model against a loopback printer that exists before the test body
// starts. The fixture does not close jobs, so a test has to do that itself, and before it calls
// FreshPrinter.
class OneilDriver : public ::testing::TestWithParam<Model> {
protected:
  const Model& model() const { return GetParam(); }

  // Takes the port from the current capture_, so it has to run again after FreshPrinter and before
  // the next job opens.
  void Configure(const std::u16string& margin = u"0", const std::u16string& paper = u"Cont. feed") {
    WriteLoopbackConfig(model().library, capture_->port(), paper, margin);
  }

  // A new printer on loopback for the next job.
  void FreshPrinter() { capture_ = std::make_unique<TcpCapture>(); }

  // Writes the configuration anew for each job, which is what lets the loops below change printer
  // between cases. A failed open is recorded but does not stop the test, and the handle may then
  // be null.
  PrnJob Open(const std::u16string& margin = u"0") {
    Configure(margin);
    PrnJob job = nullptr;
    EXPECT_EQ(PrnOpenByConfig(&job), PRN_OK);
    return job;
  }

  // Everything the printer received after the wake-up bytes, once the job is
  // closed.
  std::string CloseAndTakePages(PrnJob job) {
    // Closing comes first so that the stream is complete when it is read.
    EXPECT_EQ(PrnClose(job), PRN_OK);
    std::string stream = capture_->WaitForBytes();
    EXPECT_EQ(stream.substr(0, kWake.size()), kWake);
    // substr throws when its start lies past the end. With this guard a stream that is too short
    // fails the check above and gives an empty string.
    return stream.size() >= kWake.size() ? stream.substr(kWake.size()) : std::string();
  }

  // Blacks the first byte (dots 0-7) of every canvas row from `first` up to
  // `last` inclusive.
  static void InkRows(PrnJob job, int first, int last) {
    // The right and bottom edges are exclusive: rows 10 to 11 become the rectangle from (0, 10) to
    // (8, 12), eight dots wide and so one byte of 0xFF. A failed ASSERT here leaves this helper,
    // not the test that called it.
    ASSERT_EQ(PrnDrawRectangleFrame(job, 0, first, 8, last + 1), PRN_OK);
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  SleepRecorder sleeps_;
  std::unique_ptr<TcpCapture> capture_ = std::make_unique<TcpCapture>();
};

TEST_P(OneilDriver, OpenWakesThePrinterWithCountedWaits) {
  PrnJob job = Open();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(sleeps_.sleeps(), (std::vector<uint32_t>{500, 200, 200}));
  // Nothing follows the wake-up, so the page prologue is not part of the open, and closing a job
  // without a page adds no bytes.
  EXPECT_EQ(CloseAndTakePages(job), "");
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_P(OneilDriver, TwoInkedLinesFollowASkipInOneBlock) {
  PrnJob job = Open();
  InkRows(job, 10, 11);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  const std::string line = LineStartingWith(0xFF, model().lineBytes);
  // Rows 0 to 9 become one skip of 10, placed before the block opens. The blank rows below row 11
  // are not sent at all.
  EXPECT_EQ(CloseAndTakePages(job), model().prologue + "A\x0A" + kBlockStart + line + line + kBlockEnd);
  if (model().lineBytes == 104) {
    // Spelled out once by hand, so that the helper is not the sole source of the expected bytes.
    EXPECT_EQ(line, "G\xFF\x01\x00\x67"s);
  }
}

// Three pages, the middle one inked. On the 2T, whose prologue is empty, the whole stream shrinks
// to one block.
TEST_P(OneilDriver, BlankPagesSendOnlyTheProloguePageAfterPage) {
  PrnJob job = Open();
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  InkRows(job, 0, 0);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK); // cleared after the inked page
  const std::string line = LineStartingWith(0xFF, model().lineBytes);
  EXPECT_EQ(CloseAndTakePages(job),
            model().prologue + model().prologue + kBlockStart + line + kBlockEnd + model().prologue);
}

TEST_P(OneilDriver, BlankRunsBecomeSkipsOfAtMost255AndTheBottomIsDropped) {
  PrnJob job = Open();
  InkRows(job, 300, 300); // 300 blank lines above
  InkRows(job, 306, 306); // 5 blank lines between, inside the block
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  const std::string line = LineStartingWith(0xFF, model().lineBytes);
  // The 300 blank lines split into 255 and 45 (0x2D), both ahead of the block. Rows 301 to 305
  // give the skip of 5, which leaves the block open. The literal is split because the second A
  // would be read as part of \xFF.
  EXPECT_EQ(CloseAndTakePages(job),
            model().prologue + "A\xFF" "A\x2D" + kBlockStart + line + "A\x05" + line + kBlockEnd);
}

TEST_P(OneilDriver, BlocksCloseAtTheirLineLimit) {
  const int b = model().blockLines;
  const std::string line = LineStartingWith(0xFF, model().lineBytes);
  auto lines = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
  };
  // At exactly the limit the restart bytes end the page and no further block end follows. One line
  // more opens a second block, which the end of the page closes.
  struct Case {
    int inked;
    std::string expected;
  } cases[] = {
      {b, model().prologue + kBlockStart + lines(b) + model().restart},
      {b + 1, model().prologue + kBlockStart + lines(b) + model().restart + kBlockStart + lines(1) + kBlockEnd},
  };
  for (const Case& c : cases) {
    PrnJob job = Open();
    InkRows(job, 0, c.inked - 1);
    EXPECT_EQ(PrnNewPage(job), PRN_OK) << c.inked; // a block closed at its limit is a whole page
    EXPECT_EQ(CloseAndTakePages(job), c.expected) << c.inked;
    // The capture keeps all it receives, so the next job needs a new one for its stream to begin
    // with its own wake-up.
    FreshPrinter();
  }
}

TEST_P(OneilDriver, AlternatingBytesGainNothingButAreSentWhole) {
  PrnJob job = Open();
  // Starts at dot 8 and steps by 16, which blackens the odd bytes and leaves the even ones white.
  // On the 4T the last rectangles lie beyond the 800-dot canvas and leave no ink.
  for (int x = 8; x < model().lineBytes * 8; x += 16) PrnDrawRectangleFrame(job, x, 0, x + 8, 1);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  std::string line = "G";
  const int drawn = model().portraitWidth / 8; // the canvas is narrower on the 4T: zeros pad it
  // No two neighbours are equal, so every byte costs a pair and the line doubles in size. The s
  // suffix keeps the leading NUL, which would end a plain literal.
  for (int i = 0; i < drawn; ++i) line += (i % 2 ? "\xFF\x01"s : "\x00\x01"s);
  // The last drawn byte on the 4T, number 99, is black, so the four zeros after it form a pair of
  // their own. After a white byte they would have joined its run.
  if (drawn < model().lineBytes) line += "\x00"s + char(model().lineBytes - drawn);
  EXPECT_EQ(CloseAndTakePages(job), model().prologue + kBlockStart + line + kBlockEnd);
  if (model().lineBytes == 48) {
    EXPECT_EQ(line.size(), 1u + 2 * 48);
  }
}

TEST_P(OneilDriver, MarginsMoveDrawingRightAndNarrowThePage) {
  struct Case {
    std::u16string margin;
    int offset;
  } cases[] = {{u"0", 0}, {u"0.25", 50}, {u"0.5", 101}, {u"0.75", 152}, {u"1", 203}, {u"2", 0}, {u"0.50", 0},
               {u"", 0}};
  for (const Case& c : cases) {
    PrnJob job = Open(c.margin);
    ASSERT_NE(job, nullptr);
    int width = 0, height = 0;
    EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
    EXPECT_EQ(width, model().portraitWidth - c.offset) << ToUtf8(c.margin);
    EXPECT_EQ(height, model().portraitHeight);
    EXPECT_EQ(PrnDrawLine(job, 0, 5, 1, 5), PRN_OK); // one dot at x = 0
    // The snapshot shows the whole canvas, margin included, so a dot drawn at x = 0 turns up at
    // the offset.
    decode::PageImage canvas = SnapshotCanvas(job);
    EXPECT_TRUE(canvas.Dot(c.offset, 5)) << ToUtf8(c.margin);
    EXPECT_EQ(canvas.InkedRows(), 1);
    EXPECT_EQ(PrnClose(job), PRN_OK);
    FreshPrinter();
  }
  // Byte for byte with "0.5": the dot lands at 101, bit 2 of byte 12.
  PrnJob job = Open(u"0.5");
  PrnDrawLine(job, 0, 0, 1, 0);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  // Read as pairs: 12 zeros, one byte 0x04, then zeros for the rest of the line, 91 on the 4T and
  // 35 on the 2T. Dot 101 is 12 * 8 + 5, and the leftmost dot is the high bit.
  EXPECT_EQ(CloseAndTakePages(job),
            model().prologue + kBlockStart + "G\x00\x0C\x04\x01\x00"s + char(model().lineBytes - 13) + kBlockEnd);
}

TEST_P(OneilDriver, OrientationSetsThePageAndDiscardsTheDrawing) {
  PrnJob job = Open();
  int width = 0, height = 0;
  PrnGetPageExtent(job, &width, &height);
  EXPECT_EQ(std::pair(width, height), std::pair(model().portraitWidth, model().portraitHeight));
  InkRows(job, 0, 3);
  EXPECT_EQ(PrnSetOrientation(job, PRN_LANDSCAPE), PRN_OK);
  EXPECT_TRUE(CanvasIsWhite(job));
  PrnGetPageExtent(job, &width, &height);
  EXPECT_EQ(std::pair(width, height), std::pair(model().landscapeWidth, model().landscapeHeight));
  InkRows(job, 0, 3);
  // Setting the orientation already in force has to be harmless, since a caller may repeat it in
  // the middle of a page.
  EXPECT_EQ(PrnSetOrientation(job, PRN_LANDSCAPE), PRN_OK); // same orientation: nothing lost
  EXPECT_FALSE(CanvasIsWhite(job));
  EXPECT_EQ(PrnSetOrientation(job, PRN_PORTRAIT), PRN_OK);
  PrnGetPageExtent(job, &width, &height);
  EXPECT_EQ(std::pair(width, height), std::pair(model().portraitWidth, model().portraitHeight));
  // Drawing that was never ended with PrnNewPage is dropped at close, not printed.
  EXPECT_EQ(CloseAndTakePages(job), "");
}

// Compares what the decoder reads from the stream with the canvas itself, so it covers skips, full
// blocks and the landscape turn together without spelling out bytes.
TEST_P(OneilDriver, DrawnPagesDecodeToTheCanvasInBothOrientations) {
  for (int orientation : {PRN_PORTRAIT, PRN_LANDSCAPE}) {
    SCOPED_TRACE(orientation);
    PrnJob job = Open();
    ASSERT_EQ(PrnSetOrientation(job, orientation), PRN_OK);
    int width = 0, height = 0;
    PrnGetPageExtent(job, &width, &height);
    PrnSetFont(job, 12, u"Arial");
    PrnDrawChars(job, u"Receipt 0042", 20, 30);
    PrnDrawRectangle(job, 5, 80, width - 5, 200);
    PrnDrawLine(job, 0, 0, width - 1, 120);
    // The modulo keeps the 300 rows on the page: it starts them at row 0 on the 2T's landscape
    // canvas, which is 400 high, and at row 400 elsewhere. 300 rows exceed the block limit of both
    // models.
    PrnDrawRectangleFrame(job, width / 3, 400 % height, width / 3 + 37, 400 % height + 300);
    // More than a block of inked lines and more than 255 blank ones.
    PrnDrawRectangleFrame(job, 10, height - 40, 14, height - 30);
    // Has to be taken before PrnNewPage, which clears the canvas.
    const decode::PageImage canvas = SnapshotCanvas(job);
    ASSERT_FALSE(canvas.IsBlank());
    // Portrait rows go to paper as they are. A landscape picture is turned first and fitted to the
    // line width, 384 dots on the 2T.
    const decode::PageImage expected =
        orientation == PRN_LANDSCAPE ? TurnOntoPaper(canvas, model().lineBytes * 8) : canvas;
    EXPECT_EQ(PrnNewPage(job), PRN_OK);
    EXPECT_TRUE(CanvasIsWhite(job));
    const std::string stream = CloseAndTakePages(job);
    const decode::DecodeResult decoded = decode::DecodeOneilEz(stream, model().lineBytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
    ASSERT_EQ(decoded.pages.size(), 1u);
    EXPECT_EQ(decode::DescribeInkDifference(decoded.pages[0], expected), "");
    FreshPrinter();
  }
}

TEST_P(OneilDriver, AHungUpPrinterFailsThePageWhichIsClearedAnyway) {
  // Hangs up once the 29 wake-up bytes are in, so the open succeeds and the failure falls on the
  // first page.
  HangingUpPrinter printer(kWake.size());
  WriteLoopbackConfig(model().library, printer.port());
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  // Without this wait the page could be written while the connection still stands, and the error
  // would not show.
  ASSERT_TRUE(printer.WaitHungUp());
  EXPECT_EQ(printer.received(), kWake);
  InkRows(job, 0, 0);
  EXPECT_EQ(PrnNewPage(job), PRN_ERR_PORT);
  // The failed page is not kept, so its ink cannot turn up on the next one.
  EXPECT_TRUE(CanvasIsWhite(job));
  EXPECT_EQ(PrnNewPage(job), model().prologue.empty() ? int{PRN_OK} : int{PRN_ERR_PORT}); // blank: the 2T sends nothing
  PrnClose(job);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_P(OneilDriver, AnUnreachablePrinterStillWakesAndHandsBackTheJob) {
  int deadPort;
  {
    // Borrows a port and gives it back at the end of the scope, which leaves a number that nobody
    // is listening on.
    TcpCapture gone;
    deadPort = gone.port();
  }
  WriteLoopbackConfig(model().library, deadPort);
  PrnJob job = nullptr;
  EXPECT_EQ(PrnOpenByConfig(&job), PRN_ERR_PORT); // the 20-byte write decides
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(sleeps_.sleeps(), (std::vector<uint32_t>{500, 200, 200}));
  // The handle from the failed open is real, and the caller still has to release it.
  EXPECT_EQ(PrnClose(job), PRN_OK);
}

TEST_P(OneilDriver, FileAndTwoInchLandscapeKeepOnlyWhatFitsTheHead) {
  // Port type 4 sends the job to a file, read below as Testout.txt under the private device root
  // once the job is closed.
  WriteTestConfig({.driver = model().library, .portType = 4});
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  ASSERT_EQ(PrnSetOrientation(job, PRN_LANDSCAPE), PRN_OK);
  // Picture column 5: a dot in the top row lies at the far end of paper line
  // 5; one 16 rows lower is 16 dots nearer the start.
  PrnDrawLine(job, 5, 0, 6, 0);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  PrnDrawLine(job, 5, 16, 6, 16);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  const std::string stream = root_.ReadFile("Testout.txt").substr(kWake.size());
  // In both branches picture columns 0 to 4 become the five blank paper lines of the skip "A\x05".
  // The counts of each line add up to its length: 47 + 1 on the 2T, 102 + 1 + 1 and 100 + 1 + 3 on
  // the 4T.
  std::string expected;
  if (model().lineBytes == 48) {
    // 50 bytes per paper line, only 48 sent: the top-row dot (byte 49) is
    // off the head and its page blank; row 16 is bit 0 of byte 47.
    expected = "A\x05" + kBlockStart + "G\x00\x2F\x01\x01"s + kBlockEnd;
  } else {
    // 103 bytes per paper line padded to 104: the top row is bit 0 of byte 102
    // (823 = 102 * 8 + 7), row 16 is dot 807, bit 0 of byte 100.
    expected = kPrologue + "A\x05" + kBlockStart + "G\x00\x66\x01\x01\x00\x01"s + kBlockEnd + kPrologue + "A\x05" +
               kBlockStart + "G\x00\x64\x01\x01\x00\x03"s + kBlockEnd;
  }
  EXPECT_EQ(stream, expected);
}

// The generator yields Oneil4T and Oneil2T, since test names may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Models, OneilDriver, ::testing::Values(k4T, k2T),
                         [](const auto& info) { return std::string("Oneil") + info.param.name; });

// The entries called directly, as the set-up program and the print manager
// see them.
TEST(OneilEntries, DriverInfoCapabilitiesNullJobsAndSecondOpen) {
  // One name has the .dll ending and the other does not; the library has to load either way.
  struct Case {
    const char* library;
    const char16_t* printerName;
  } cases[] = {{"drv-oneil-4t.dll", u"Oneil 4T Fidelis"}, {"drv-oneil-2t", u"Oneil 2T Fidelis"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    DeviceRoot root;
    SleepRecorder sleeps;
    TcpCapture capture;
    WriteLoopbackConfig(U16(c.library), capture.port());
    DriverLibrary library(c.library);
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(ExportedOptionalEntries(library), std::vector<std::string>{});
    // These pointers lead into the loaded library and bypass the print manager, so the results
    // below are the driver's own. They are valid for as long as `library` lives.
    auto open = library.Entry<PFN_PrnOpenByConfig>("PrnOpenByConfig");
    auto close = library.Entry<PFN_PrnClose>("PrnClose");
    auto newPage = library.Entry<PFN_PrnNewPage>("PrnNewPage");
    auto write = library.Entry<PFN_PrnWrite>("PrnWrite");
    auto extent = library.Entry<PFN_PrnGetPageExtent>("PrnGetPageExtent");
    auto setFont = library.Entry<PFN_PrnSetFont>("PrnSetFont");
    auto cap = library.Entry<PFN_PrnGetPrintCap>("PrnGetPrintCap");
    auto drawChars = library.Entry<PFN_PrnDrawChars>("PrnDrawChars");
    auto logo = library.Entry<PFN_PrnDrawLogo>("PrnDrawLogo");
    auto barcode = library.Entry<PFN_PrnDrawBarCode>("PrnDrawBarCode");
    auto stretch = library.Entry<PFN_PrnDrawBitmapStretch>("PrnDrawBitmapStretch");
    auto dc = library.Entry<PFN_PrnGetDeviceContext>("PrnGetDeviceContext");

    const DriverInfo info = ReadDriverInfo(library.Entry<PFN_DrvGetDriverInfo>("DrvGetDriverInfo"));
    EXPECT_EQ(info.result, PRN_OK);
    EXPECT_EQ(info.name, c.printerName);
    EXPECT_EQ(info.version, u"1.0");
    EXPECT_EQ(info.papers, std::vector<std::u16string>{u"Cont. feed"});
    EXPECT_EQ(info.margins, (std::vector<std::u16string>{u"0", u"0.25", u"0.5", u"0.75", u"1"}));
    EXPECT_EQ(info.modes, std::vector<std::u16string>{u"Standard"});

    PrnPrintCap record{};
    // Capabilities can be asked for without a job, before a printer is opened.
    EXPECT_EQ(cap(nullptr, &record), PRN_OK);
    EXPECT_EQ(ValuesOf(record), (PrintCapValues{.graphical = 1, .rasterPage = 1, .capabilityMask = 7,
                                                .xResolution = 203, .yResolution = 203, .capabilityFlag = 1}));

    EXPECT_EQ(close(nullptr), PRN_ERR_NO_JOB);
    EXPECT_EQ(newPage(nullptr), PRN_ERR_NO_JOB);
    EXPECT_EQ(setFont(nullptr, 10, u"Arial"), PRN_ERR_NO_JOB);
    // Without a job, drawing text and writing raw bytes report success, while the calls around
    // them answer PRN_ERR_NO_JOB. Callers cannot rely on these two to notice a missing job.
    EXPECT_EQ(drawChars(nullptr, u"x", 0, 0), PRN_OK);
    EXPECT_EQ(write(nullptr, reinterpret_cast<const unsigned char*>("x"), 1), PRN_OK);
    int w = 7, h = 7;
    EXPECT_EQ(extent(nullptr, &w, &h), PRN_ERR_NO_JOB);
    EXPECT_EQ(dc(nullptr), nullptr);

    PrnJob job = nullptr;
    ASSERT_EQ(open(&job), PRN_OK);
    PrnJob again = job;
    // A handle that is not null counts as an open job, so the call is refused and the handle stays
    // as it was.
    EXPECT_EQ(open(&again), PRN_ERR_ALREADY_OPEN);
    EXPECT_EQ(again, job);
    EXPECT_EQ(sleeps.sleeps().size(), 3u); // the second open woke nothing
    // Points scale by 15 into the canvas's tenths of a point.
    EXPECT_EQ(setFont(job, 10, u"Arial"), PRN_OK);
    QyLogFont font{};
    ASSERT_EQ(qyGetFontDescription(qyGetSelectedFont(static_cast<QyDC>(dc(job))), &font), 0);
    // 10 points times 15 is 150 tenths, so the selected font is 15 points high on the canvas.
    EXPECT_EQ(font.height, qyFontHeightForTenths(150));
    EXPECT_EQ(logo(job, 0, 0, 1, 1, u"LOGO"), PRN_ERR_NOT_SUPPORTED);
    int type = 1;
    EXPECT_EQ(barcode(job, 0, 0, &type, u"123", 50, 1, 2, 1), PRN_ERR_NOT_SUPPORTED);
    EXPECT_EQ(stretch(job, nullptr, 0, 0, 5, 5), PRN_ERR_NOT_SUPPORTED);
    const unsigned char raw[] = {'R', 0x00, 0xFF};
    // The length is passed along, so the NUL in the middle does not cut the data short.
    EXPECT_EQ(write(job, raw, sizeof raw), PRN_OK);
    EXPECT_EQ(close(job), PRN_OK);
    // The raw bytes follow the wake-up directly: without a page there is no prologue, and neither
    // the font change nor the three refused calls sent anything.
    EXPECT_EQ(capture.WaitForBytes(), kWake + "R\x00\xFF"s);
  }
}

} // namespace
