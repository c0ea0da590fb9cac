// A real scheduler, started by the test with everything of its own in a
// temporary folder: queues added with `quillory cups-add` print PDFs from
// `lp` to a printer listening on loopback, jobs arrive in the order they were
// queued, and a job that cannot be printed fails without stopping the queue.
#include "tests/cups/cups_test_support.h"
#include "tests/cups/private_cups.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"
#include "tools/decoders/star_decoder.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace quillory::test;
using quillory::decode::PageImage;

namespace {

// Points are 1/72 inch, so at 203 dpi 204.30 / 72 * 203 gives 576 dots.
constexpr double kWidthPt = 204.30; // drv-star-tsp's 80 mm roll: 576 x 1624 dots
constexpr double kHeightPt = 576.00;
// The page length the Star decoder is given, 576.00 / 72 * 203; it must change together with
// kHeightPt.
constexpr int kLines = 1624;

// The tests share one scheduler and one folder, made once for the suite. They stay apart by each
// using a queue name and a listening printer of its own.
class CupsdTest : public ::testing::Test {
 protected:
  // Leaves the outcome in skip_ and startError_, and SetUp reports it in each test. When cupsd is
  // absent the other pointers stay null.
  static void SetUpTestSuite() {
    if (!std::filesystem::exists("/usr/sbin/cupsd")) {
      skip_ = new std::string("cupsd is not installed here (Debian package cups)");
      return;
    }
    cups_ = new PrivateCups;
    startError_ = new std::string;
    // Empty text means the scheduler runs, so whatever Start may have written is cleared on
    // success.
    if (cups_->Start(startError_)) startError_->clear();
    folder_ = new DeviceRoot;
  }
  static void TearDownTestSuite() {
    delete folder_;
    delete cups_;
    delete startError_;
    delete skip_;
  }
  void SetUp() override {
    // This check must come first: startError_ is null when the suite is skipped.
    if (skip_) GTEST_SKIP() << *skip_;
    ASSERT_TRUE(startError_->empty()) << *startError_;
  }

  // The environment leads the CUPS commands to the private scheduler instead of the machine's own.
  ProgramRun Client(const std::vector<std::string>& argv) { return RunProgram(argv, cups_->ClientEnvironment()); }

  // `lp -d queue file`: the job's number, or 0.
  int Print(const std::string& queue, const std::string& file) {
    ProgramRun run = Client({"/usr/bin/lp", "-d", queue, file});
    EXPECT_EQ(run.status, 0) << run.errors;
    const size_t at = run.output.find(queue + "-");
    // lp answers "request id is Receipt-12 (1 file(s))". Skipping the queue name and the hyphen
    // leaves "12 (1...", of which atoi reads 12. CUPS numbers jobs from 1, so 0 can stand for
    // failure.
    return at == std::string::npos ? 0 : std::atoi(run.output.c_str() + at + queue.size() + 1);
  }

  // Waits until the job is no longer pending or processing; its state.
  ipp_jstate_t WaitForJobEnd(const std::string& queue, int id) {
    // This runs in the test's own process, without the client environment, so the private
    // scheduler's address and port are given outright.
    http_t* http = httpConnect2("127.0.0.1", cups_->port(), nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    // IPP numbers the states so that pending, held and processing come before stopped, and
    // canceled, aborted and completed after it. 1200 rounds of 50 ms give the job about a minute;
    // after that the last state seen is returned and the caller's check fails.
    for (int i = 0; i < 1200 && state < IPP_JSTATE_STOPPED; ++i) {
      cups_job_t* jobs = nullptr;
      // Finished jobs must be listed too, or the job would vanish from the list on completion and
      // its end never be seen.
      const int count = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
      for (int j = 0; j < count; ++j)
        if (jobs[j].id == id) state = jobs[j].state;
      cupsFreeJobs(count, jobs);
      if (state < IPP_JSTATE_STOPPED) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    httpClose(http);
    return state;
  }

  // The state is the IPP number as text: "3" idle, "4" processing, "5" stopped. A queue that is
  // not found gives an empty string.
  std::string PrinterState(const std::string& queue) {
    http_t* http = httpConnect2("127.0.0.1", cups_->port(), nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr);
    cups_dest_t* dest = cupsGetNamedDest(http, queue.c_str(), nullptr);
    std::string state = dest ? cupsGetOption("printer-state", dest->num_options, dest->options) : "";
    cupsFreeDests(1, dest);
    httpClose(http);
    return state;
  }

  // The file is named by its variant, so asking for the same variant again rewrites the same
  // drawing.
  static std::string Pdf(int variant) {
    return MakePdf(TestDrawing(kWidthPt, kHeightPt, variant), kWidthPt, kHeightPt, folder_->path(),
                   "job" + std::to_string(variant));
  }

  // The one page a stream holds, decoded; its comparison with the PDF
  // rasterised by poppler.
  static InkComparison Compared(const std::string& stream, const std::string& pdf) {
    auto decoded = quillory::decode::DecodeStarRaster(stream, kLines);
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.pages.size(), 1u);
    // The expectation above does not stop the function, so this guards the index below. The empty
    // result has no reference ink, and Matches refuses it.
    if (decoded.pages.size() != 1) return {};
    // The PDF is rasterised at the driver's 203 dpi so that dots line up one to one, with a reach
    // of 2 for edges rounded differently.
    return CompareInk(decoded.pages[0], RasterisePdf(pdf, 203), 2);
  }
  // Allows half a percent of unmatched dots each way: 30000 black dots may have 150. The minimum
  // of reference ink keeps two nearly blank pages from passing as equal.
  static bool Matches(const InkComparison& c) {
    return c.referenceBlack > 10000 && c.oursUnmatched <= c.oursBlack / 200 &&
           c.referenceUnmatched <= c.referenceBlack / 200;
  }

  // Whether the scheduler logged an error line holding both texts.
  static bool LoggedError(const std::string& a, const std::string& b) {
    // Lines of the scheduler's log begin with a letter for their level, E for errors. Both texts
    // must be on the same line, so unrelated messages cannot add up to a match.
    std::istringstream log(cups_->ErrorLog());
    for (std::string line; std::getline(log, line);)
      if (line.rfind("E ", 0) == 0 && line.find(a) != std::string::npos && line.find(b) != std::string::npos)
        return true;
    return false;
  }

  // Pointers, so that nothing is started until the suite runs and teardown decides when the
  // scheduler ends.
  static inline PrivateCups* cups_ = nullptr;
  static inline std::string* startError_ = nullptr;
  static inline std::string* skip_ = nullptr;
  static inline DeviceRoot* folder_ = nullptr;
};

TEST_F(CupsdTest, AQueueFromCupsAddPrintsAPdfFromLpOnTheLoopbackPrinter) {
  TcpCapture printer;
  ProgramRun add = Client({QuilloryProgram(), "cups-add", "Receipt", "--driver", "drv-star-tsp", "--uri",
                              "socket://127.0.0.1:" + std::to_string(printer.port())});
  ASSERT_EQ(add.status, 0) << add.output << add.errors;
  EXPECT_NE(add.output.find("Print with: lp -d Receipt FILE"), std::string::npos) << add.output;
  const std::string pdf = Pdf(0);
  const int job = Print("Receipt", pdf);
  ASSERT_GT(job, 0);
  EXPECT_EQ(WaitForJobEnd("Receipt", job), IPP_JSTATE_COMPLETED) << cups_->ErrorLog();
  // The job may count as completed before the listener has taken in all its bytes, so the test
  // still waits for them.
  const InkComparison c = Compared(printer.WaitForBytes(1, 30000), pdf);
  EXPECT_TRUE(Matches(c)) << c;
}

TEST_F(CupsdTest, TwoJobsQueuedAtOnceBothArriveInOrder) {
  TcpCapture printer;
  ASSERT_EQ(Client({QuilloryProgram(), "cups-add", "Counter", "--driver", "drv-star-tsp", "--uri",
                    "socket://127.0.0.1:" + std::to_string(printer.port())})
                .status,
            0);
  const std::string first = Pdf(0), second = Pdf(1);
  const int a = Print("Counter", first);
  // Queued without waiting for the first job, so the scheduler has to keep the order itself.
  const int b = Print("Counter", second);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  EXPECT_EQ(WaitForJobEnd("Counter", b), IPP_JSTATE_COMPLETED) << cups_->ErrorLog();
  printer.WaitForBytes(2, 30000);
  // Each job is looked at by its own connection, in order of arrival.
  const std::vector<std::string> received = printer.connections();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(Matches(Compared(received[0], first))) << "the first job first";
  EXPECT_TRUE(Matches(Compared(received[1], second))) << "the second job second";
  // Shows that the comparison tells the two drawings apart; without this the order checks would
  // prove nothing.
  EXPECT_FALSE(Matches(Compared(received[0], second))) << "the two pages differ";
}

TEST_F(CupsdTest, AQuilloryUriLetsTheDriverReachThePrinterItself) {
  TcpCapture printer;
  ProgramRun add =
      Client({QuilloryProgram(), "cups-add", "Direct", "--driver", "drv-star-tsp", "--paper", "80mm x Cont. Feed",
              "--uri", "quillory://tcp/127.0.0.1:" + std::to_string(printer.port())});
  ASSERT_EQ(add.status, 0) << add.output << add.errors;
  const std::string pdf = Pdf(1);
  const int job = Print("Direct", pdf);
  ASSERT_GT(job, 0);
  EXPECT_EQ(WaitForJobEnd("Direct", job), IPP_JSTATE_COMPLETED) << cups_->ErrorLog();
  EXPECT_TRUE(Matches(Compared(printer.WaitForBytes(1, 30000), pdf)));
  // The driver's own connection is the only one: the backend gets an empty job and must not open
  // the port again.
  EXPECT_EQ(printer.connectionCount(), 1) << "the backend sends nothing more";
  EXPECT_NE(cups_->ErrorLog().find("Nothing to send: the job was printed through its driver"), std::string::npos);
}

TEST_F(CupsdTest, ADriverThatDoesNotExistFailsTheJobAndTheQueueGoesOn) {
  TcpCapture printer;
  // Serves twice: as the text to break now, and as the good PPD that mends the queue later.
  const std::string good = WriteDriverPpd("drv-star-tsp", folder_->path());
  std::ifstream in(good);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string named = "*QuilloryDriver: \"drv-star-tsp\"";
  const size_t at = text.find(named);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, named.size(), "*QuilloryDriver: \"drv-missing\"");
  folder_->WriteFile("broken.ppd", text);
  const std::string uri = "socket://127.0.0.1:" + std::to_string(printer.port());
  // lpadmin is called directly because cups-add refuses a driver that cannot be loaded.
  ProgramRun add =
      Client({"/usr/sbin/lpadmin", "-p", "Broken", "-E", "-v", uri, "-P", folder_->File("broken.ppd").string()});
  ASSERT_EQ(add.status, 0) << add.errors;
  const std::string pdf = Pdf(0);
  const int failed = Print("Broken", pdf);
  ASSERT_GT(failed, 0);
  // The scheduler stops a job whose filter failed; the queue takes the next.
  EXPECT_EQ(WaitForJobEnd("Broken", failed), IPP_JSTATE_STOPPED) << cups_->ErrorLog();
  // The log must name the driver and the reason together, so that a user can find the cause.
  EXPECT_TRUE(LoggedError("drv-missing", "PPD cannot be loaded")) << cups_->ErrorLog();
  EXPECT_EQ(PrinterState("Broken"), "3") << "the queue is idle, not stopped";
  // With its PPD set right, the same queue prints.
  ASSERT_EQ(Client({"/usr/sbin/lpadmin", "-p", "Broken", "-P", good}).status, 0);
  const int printed = Print("Broken", pdf);
  EXPECT_EQ(WaitForJobEnd("Broken", printed), IPP_JSTATE_COMPLETED) << cups_->ErrorLog();
  // Compared accepts exactly one page, here the one printed after the PPD was replaced.
  EXPECT_TRUE(Matches(Compared(printer.WaitForBytes(1, 30000), pdf)));
}

} // namespace
