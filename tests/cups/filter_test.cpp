// The filter rastertoquillory as CUPS runs it: raster pages in, the driver's
// stream out (on standard output, or at the printer of a quillory:// URI),
// messages for the scheduler on standard error.
#include "tests/cups/cups_test_support.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"
#include "tools/decoders/star_decoder.h"
#include "tools/simulators/panasonic_simulator.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

using namespace quillory::test;
using quillory::decode::DecodeStarRaster;
using quillory::decode::DescribeInkDifference;
using quillory::decode::PageImage;

namespace {

// drv-star-tsp on its default paper: 80 mm, 576 dots across, 1624 lines a page.
constexpr int kWidth = 576;
constexpr int kLines = 1624;

// A pattern with no two lines alike (compression cannot fold lines together).
bool Pattern(int x, int y) { return (x + 3 * y) % 17 == 0 || (x > 100 && x < 300 && y > 200 && y < 260); }

// How many whole lines of its first page the start of a raster stream
// holds, as libcups reads them back.
int WholeLines(const std::string& part) {
  // A read position over the bytes, which the callback below gets back through its context
  // pointer.
  struct Reader {
    const std::string& bytes;
    size_t at = 0;
  } reader{part};
  // The lambda captures nothing because libcups takes a plain function pointer.
  auto read = [](void* context, unsigned char* buffer, size_t length) -> ssize_t {
    auto* r = static_cast<Reader*>(context);
    // Near the end fewer bytes than asked for are handed over, and after that 0, which libcups
    // takes as the end of the data.
    const size_t n = std::min(length, r->bytes.size() - r->at);
    std::memcpy(buffer, r->bytes.data() + r->at, n);
    r->at += n;
    return static_cast<ssize_t>(n);
  };
  cups_raster_t* raster = cupsRasterOpenIO(read, &reader, CUPS_RASTER_READ);
  // The caller requires more than 100 lines, so -1 fails there as well.
  if (!raster) return -1;
  int lines = 0;
  cups_page_header2_t header;
  if (cupsRasterReadHeader2(raster, &header)) {
    std::vector<unsigned char> line(header.cupsBytesPerLine);
    // A line counts only if all its bytes came, so one cut in the middle is left out. The height
    // limits the loop to the first page.
    while (lines < static_cast<int>(header.cupsHeight) &&
           cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine) == header.cupsBytesPerLine)
      ++lines;
  }
  cupsRasterClose(raster);
  return lines;
}

// Runs the real filter program as a child process, once or more in each test. The folder and the
// PPD for drv-star-tsp are made once and shared by the whole suite, so tests must not change them;
// the ones that need another PPD write a file of their own.
class FilterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new DeviceRoot;
    ppd_ = new std::string(WriteDriverPpd("drv-star-tsp", folder_->path()));
  }
  static void TearDownTestSuite() {
    delete ppd_;
    delete folder_;
  }

  // Runs the filter on the raster with the job options; the environment's
  // own PPD and DEVICE_URI are replaced by the given ones ("" for none).
  ProgramRun Filter(const std::string& raster, const std::string& options = "", const std::string& ppd = *ppd_,
                    const std::string& deviceUri = "") {
    // The arguments after the program are those CUPS gives a filter: job number, user, title,
    // copies and options. No file name follows, so the filter reads the raster from standard
    // input. A bare variable name removes it from the child's environment, and NAME=value sets it.
    return RunProgram(
        {FilterProgram(), "7", "tester", "title", "1", options},
        {ppd.empty() ? "PPD" : "PPD=" + ppd, deviceUri.empty() ? "DEVICE_URI" : "DEVICE_URI=" + deviceUri}, raster);
  }

  static std::vector<PageImage> StarPages(const std::string& stream) {
    // The decoder is told the page length. An error is recorded with EXPECT because ASSERT cannot
    // be used in a function that returns a value; callers check the number of pages themselves.
    auto decoded = DecodeStarRaster(stream, kLines);
    EXPECT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
    return decoded.pages;
  }

  // Prints the page alone; the one page printed must hold its ink (cut to
  // the paper) and nothing else.
  void ExpectPrintedAsDrawn(const TestPage& page, ProgramRun* run) {
    *run = Filter(RasterStream({page}));
    // A failed ASSERT leaves only this helper, and the calling test goes on with the run it was
    // given.
    ASSERT_EQ(run->status, 0) << run->errors;
    std::vector<PageImage> pages = StarPages(run->output);
    ASSERT_EQ(pages.size(), 1u);
    // An empty description means that the two images have the same ink.
    EXPECT_EQ(DescribeInkDifference(pages[0], ExpectedPrint(page, kWidth, kLines)), "");
  }

  static inline DeviceRoot* folder_ = nullptr;
  static inline std::string* ppd_ = nullptr;
};

TEST_F(FilterTest, APageIsPrintedDotForDotAndReportedToTheScheduler) {
  // With an empty path Filter would run without a PPD, and the checks below would fail for a
  // reason that has nothing to do with printing.
  ASSERT_FALSE(ppd_->empty());
  const TestPage page{kWidth, kLines, 203, 1, CUPS_CSPACE_K, Pattern};
  ProgramRun run;
  ExpectPrintedAsDrawn(page, &run);
  // The scheduler reads this line as the page number followed by the number of copies.
  EXPECT_NE(run.errors.find("PAGE: 1 1\n"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("ERROR:"), std::string::npos) << run.errors;
}

TEST_F(FilterTest, GreyAndLuminancePagesPrintTheSameStreamAsBlackDots) {
  TestPage page{kWidth, 300, 203, 1, CUPS_CSPACE_K, Pattern};
  const std::string reference = Filter(RasterStream({page})).output;
  ASSERT_FALSE(reference.empty());
  // In the W and SW spaces 0 is black, in K it is white. The filter has to turn the values round
  // for the luminance pages and reduce the 8-bit ones to single dots to arrive at the same stream.
  const std::pair<int, cups_cspace_t> formats[] = {{1, CUPS_CSPACE_W}, {8, CUPS_CSPACE_SW}, {8, CUPS_CSPACE_K}};
  for (const auto& [bits, space] : formats) {
    SCOPED_TRACE(std::to_string(bits) + " bits, colour space " + std::to_string(space));
    page.bitsPerDot = bits;
    page.colorSpace = space;
    ProgramRun run = Filter(RasterStream({page}));
    EXPECT_EQ(run.status, 0) << run.errors;
    // Compared inside EXPECT_TRUE so that a failure does not print two binary streams.
    EXPECT_TRUE(run.output == reference) << "the streams differ";
  }
}

TEST_F(FilterTest, EveryPageOfAJobIsPrintedInOrder) {
  // The two pages have ink in opposite corners, so swapped, repeated or merged pages all show up
  // as a difference.
  const TestPage first{kWidth, kLines, 203, 1, CUPS_CSPACE_K, [](int x, int y) { return x < 100 && y < 100; }};
  const TestPage second{kWidth, kLines, 203, 1, CUPS_CSPACE_K, [](int x, int y) { return x > 400 && y > 1500; }};
  ProgramRun run = Filter(RasterStream({first, second}));
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<PageImage> pages = StarPages(run.output);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(DescribeInkDifference(pages[0], ExpectedPrint(first, kWidth, kLines)), "");
  EXPECT_EQ(DescribeInkDifference(pages[1], ExpectedPrint(second, kWidth, kLines)), "");
  EXPECT_NE(run.errors.find("PAGE: 1 1\n"), std::string::npos);
  EXPECT_NE(run.errors.find("PAGE: 2 1\n"), std::string::npos);
}

TEST_F(FilterTest, TheMarginOptionMovesThePageRightAndCutsItAtTheEdge) {
  // 0.25 in at 203 dpi is 50 dots; the page is copied onto whole bytes of
  // the canvas, so it lands 48 dots in, and its last 50 dots fall off.
  const TestPage page{kWidth, 200, 203, 1, CUPS_CSPACE_K, [](int x, int y) { return x % 50 == 0 || y == 10; }};
  ProgramRun run = Filter(RasterStream({page}), "QuilloryMargin=0.25");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<PageImage> pages = StarPages(run.output);
  ASSERT_EQ(pages.size(), 1u);
  // 576 - 50 leaves 526 columns of the page. Starting 48 dots in, they end at column 574 of the
  // 576.
  EXPECT_EQ(DescribeInkDifference(pages[0], ExpectedPrint(page, kWidth - 50, kLines, 48)), "");
}

TEST_F(FilterTest, APageLargerThanThePaperIsCutToIt) {
  // Both sides are too long for the 576 x 1624 paper, and the dots come as 8-bit values. The job
  // still succeeds; the cut is only mentioned in a message.
  const TestPage page{900, 2000, 203, 8, CUPS_CSPACE_K, Pattern};
  ProgramRun run;
  ExpectPrintedAsDrawn(page, &run);
  EXPECT_NE(run.errors.find("larger than the paper"), std::string::npos) << run.errors;
}

TEST_F(FilterTest, DataEndingInsideAPageFailsTheJobAfterTheWholePages) {
  const TestPage page{kWidth, 400, 203, 1, CUPS_CSPACE_K, Pattern};
  const std::string stream = RasterStream({page, page});
  // The two pages are equal, so each takes about half of the stream. Keeping three quarters puts
  // the end of the data in the middle of page 2.
  ProgramRun run = Filter(stream.substr(0, stream.size() - stream.size() / 4));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("ERROR: the data ends inside page 2"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("1 page(s) printed before"), std::string::npos) << run.errors;
  // The first page has been sent in full although the job fails, and nothing of the second one
  // shows up as a page.
  EXPECT_EQ(StarPages(run.output).size(), 1u);
}

TEST_F(FilterTest, BadInputFailsWithAMessageForTheScheduler) {
  DeviceRoot root;
  std::string ppd;
  {
    std::ifstream in(*ppd_);
    ppd.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t at = ppd.find("\"drv-star-tsp\"");
  ASSERT_NE(at, std::string::npos);
  // The quoted name is 14 characters long with its quotes, so the rest of the PPD continues at at
  // + 14. Only the first occurrence is replaced.
  root.WriteFile("missing-driver.ppd", ppd.substr(0, at) + "\"drv-missing\"" + ppd.substr(at + 14));
  const TestPage page{kWidth, 100, 203, 1, CUPS_CSPACE_K, Pattern};
  // Differs from the page above in its resolution only.
  const TestPage at300{kWidth, 100, 300, 1, CUPS_CSPACE_K, Pattern};
  struct Case {
    const char* what;
    std::string raster;
    std::string ppd;
    const char* message;
  };
  const Case cases[] = {
      {"a driver that does not exist", RasterStream({page}), root.File("missing-driver.ppd").string(),
       "ERROR: the printer driver \"drv-missing\" named by the queue's PPD cannot be loaded"},
      {"no PPD", RasterStream({page}), "", "ERROR: no PPD"},
      {"a PPD that is no file", RasterStream({page}), root.File("nothing.ppd").string(), "nothing.ppd cannot be read"},
      {"not raster data", "%PDF-1.4\nnot raster", *ppd_, "ERROR: the input is not CUPS raster data"},
      {"no data", "", *ppd_, "ERROR: the input is not CUPS raster data"},
      {"another resolution", RasterStream({at300}), *ppd_, "comes at 300 x 300 dpi, but drv-star-tsp prints at 203"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run = Filter(c.raster, "", c.ppd);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // The job is refused before a single byte goes out to the printer.
    EXPECT_EQ(run.output, "");
  }
}

TEST_F(FilterTest, SigtermEndsThePageAfterTheLinesThatArrived) {
  const TestPage page{kWidth, kLines, 203, 1, CUPS_CSPACE_K, Pattern};
  const std::string stream = RasterStream({page});
  const std::string half = stream.substr(0, stream.size() / 2);
  // Half of the bytes need not be half of the lines, so libcups counts what the filter can have
  // received.
  const int arrived = WholeLines(half);
  // These two limits make sure that the cancellation falls well inside the page, with ink before
  // it and missing lines after it.
  ASSERT_GT(arrived, 100);
  ASSERT_LT(arrived, kLines - 100);
  // RunProgram would end the input at once. This child keeps its input open, so it can be
  // signalled while it waits for more lines.
  ChildProcess filter({FilterProgram(), "7", "tester", "title", "1", ""}, {"PPD=" + *ppd_, "DEVICE_URI"});
  ASSERT_TRUE(filter.started());
  ASSERT_TRUE(filter.Write(half));
  // However slow the filter, it is cancelled only once it has handled every
  // whole line it was sent and waits for the next.
  for (int i = 0; i < 3000 && !filter.WaitsForInput(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above gives up after 3000 waits of 10 ms, about 30 seconds. Without this check a slow
  // filter would be signalled too early and report fewer lines.
  ASSERT_TRUE(filter.WaitsForInput());
  filter.Signal(SIGTERM);
  // CUPS stops the program before the filter too: its data just ends.
  ProgramRun run = filter.Wait();
  // A cancelled job ends with success, whereas data that breaks off without a signal ends with
  // status 1.
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("INFO: the job was cancelled: page 1 ends after line " + std::to_string(arrived) + "\n"),
            std::string::npos)
      << run.errors;
  std::vector<PageImage> pages = StarPages(run.output);
  ASSERT_EQ(pages.size(), 1u);
  // The lines that arrived are printed, the rest of the page stays white.
  EXPECT_EQ(DescribeInkDifference(pages[0], ExpectedPrint(page, kWidth, arrived)), "");
}

TEST_F(FilterTest, AQuilloryUriSendsTheSameStreamToThePrinterItself) {
  const TestPage page{kWidth, kLines, 203, 1, CUPS_CSPACE_K, Pattern};
  const std::string raster = RasterStream({page});
  // The run without a device URI gives the stream that the printer must receive below.
  const std::string expected = Filter(raster).output;
  ASSERT_FALSE(expected.empty());
  TcpCapture printer;
  ProgramRun run = Filter(raster, "", *ppd_, "quillory://tcp/127.0.0.1:" + std::to_string(printer.port()));
  ASSERT_EQ(run.status, 0) << run.errors;
  // The stream goes to the printer instead of standard output, not to both.
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(printer.WaitForBytes(1) == expected);

  // A printer that is not there fails the job, naming where it was looked for.
  const int closedPort = [] {
    // The capture ends with the lambda, which leaves a port number that nothing listens on any
    // more.
    TcpCapture gone;
    return gone.port();
  }();
  run = Filter(raster, "", *ppd_, "quillory://tcp/127.0.0.1:" + std::to_string(closedPort));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.errors.find("ERROR: drv-star-tsp could not open the printer at TCP 127.0.0.1:" + std::to_string(closedPort)),
      std::string::npos)
      << run.errors;
  // Without a port number the URI itself is refused, so the message names the URI and not a
  // connection.
  run = Filter(raster, "", *ppd_, "quillory://tcp/127.0.0.1");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("ERROR: the device URI quillory://tcp/127.0.0.1 is not usable"), std::string::npos) << run.errors;
}

TEST_F(FilterTest, APrinterThatAnswersIsDrivenThroughItsOwnHandshake) {
  // Goes into the shared folder for another driver; ppd_ still names the Star one.
  const std::string ppd = WriteDriverPpd("drv-panasonic-raster", folder_->path());
  ASSERT_FALSE(ppd.empty());
  quillory::sim::PanasonicSimulator printer;
  ASSERT_TRUE(printer.StartTcp());
  const TestPage page{384, 1624, 203, 1, CUPS_CSPACE_K, Pattern};
  ProgramRun run =
      Filter(RasterStream({page}), "", ppd, "quillory://tcp/127.0.0.1:" + std::to_string(printer.port()));
  ASSERT_EQ(run.status, 0) << run.errors;
  // One handshake serves the whole job.
  EXPECT_EQ(printer.handshakes(), 1);
  std::vector<quillory::sim::ReceivedPacket> packets = printer.packets();
  ASSERT_FALSE(packets.empty());
  int inked = 0;
  for (const auto& packet : packets) {
    EXPECT_TRUE(packet.crcOk && packet.sequenceOk && packet.identifierOk) << "packet " << packet.number;
    // Counts the packets that hold at least one byte other than 0. Blank pages would arrive in
    // well-formed packets too, so the checks above do not prove that ink was sent.
    if (std::any_of(packet.payload.begin(), packet.payload.end(), [](uint8_t b) { return b != 0; })) ++inked;
  }
  EXPECT_GT(inked, 50);
}

} // namespace
