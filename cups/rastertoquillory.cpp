// rastertoquillory: the CUPS filter that prints raster pages on a Quillory
// driver. CUPS runs it as
//
//   rastertoquillory JOB USER TITLE COPIES OPTIONS [FILE]
//
// with the queue's PPD named by $PPD and the raster on FILE or standard
// input. Messages for the scheduler go to standard error, one a line, with
// the prefixes it reads (ERROR:, INFO:, DEBUG:, PAGE:). SIGTERM cancels the
// job: the page being read ends after the current line and is printed, so the
// printer is left between pages. Exit status 0 when every page was printed
// (or the job was cancelled cleanly), 1 otherwise.
#include "cups/cancel_signal.h"
#include "cups/job_setup.h"
#include "cups/manager_sink.h"
#include "cups/output_relay.h"
#include "cups/private_root.h"
#include "cups/queue_choices.h"
#include "cups/raster_pages.h"
#include "cups/scheduler_messages.h"
#include "printer_setup/driver_catalog.h"

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace quillory::cups;

namespace {

constexpr const char* kUsage =
    "usage: rastertoquillory JOB USER TITLE COPIES OPTIONS [FILE]\n"
    "CUPS runs this filter for queues made with `quillory cups-add`: it prints the raster pages of FILE\n"
    "(or standard input) on the Quillory driver that the queue's PPD ($PPD) names. The printer stream goes\n"
    "to standard output, or straight to the printer when the queue's device URI ($DEVICE_URI) is a\n"
    "quillory:// one.\n";

struct RasterCloser {
  void operator()(cups_raster_t* raster) const { cupsRasterClose(raster); }
};

bool DriverOffersPaper(const quillory::cups::QueueChoices& choices, std::string* error) {
  quillory::setup::DriverDescription driver;
  if (!quillory::setup::DescribeDriver(choices.driver, &driver)) {
    *error = "the printer driver \"" + choices.driver + "\" named by the queue's PPD cannot be loaded";
    return false;
  }
  if (std::find(driver.papers.begin(), driver.papers.end(), choices.paper) == driver.papers.end()) {
    *error = choices.driver + " has no paper \"" + choices.paper + "\": the queue's PPD does not belong to it";
    return false;
  }
  return true;
}

int Run(int argc, char** argv) {
  const char* ppd = std::getenv("PPD");
  if (!ppd || !*ppd) return ReportFailure("no PPD: CUPS names the queue's PPD in $PPD when it runs this filter");
  std::string error;
  QueueChoices choices;
  if (!ReadQueueChoices(ppd, argv[5], &choices, &error)) return ReportFailure(error);
  if (!DriverOffersPaper(choices, &error)) return ReportFailure(error);

  int input = STDIN_FILENO;
  if (argc == 7) {
    input = ::open(argv[6], O_RDONLY | O_CLOEXEC);
    if (input < 0) return ReportFailure("cannot open " + std::string(argv[6]) + ": " + std::strerror(errno));
  }
  JobPort port;
  if (!ChooseJobPort(std::getenv("DEVICE_URI"), &port, &error)) return ReportFailure(error);
  std::unique_ptr<PrivateDeviceRoot> root = PrivateDeviceRoot::Create(&error);
  if (!root) return ReportFailure(error);
  if (!PrepareJob(*root, choices, port, &error)) return ReportFailure(error);
  OutputRelay relay;
  if (port.toStandardOutput && !relay.Start(FilePortPath(*root), &error)) return ReportFailure(error);
  ReportToScheduler("DEBUG: " + choices.driver + ", paper \"" + choices.paper + "\", margin " + choices.margin +
                    ", to " + port.text);

  std::unique_ptr<cups_raster_t, RasterCloser> raster(cupsRasterOpen(input, CUPS_RASTER_READ));
  if (!raster) return ReportFailure("the input is not CUPS raster data");
  ManagerPageSink sink(choices.driver, port.text, ReportToScheduler);
  const RasterResult result = ReadRasterPages(raster.get(), sink, CancelFlag());
  bool closed = sink.Close();
  if (!relay.Finish(&error)) {
    ReportToScheduler("ERROR: " + error);
    closed = false;
  }
  if (argc == 7) ::close(input);
  switch (result.outcome) {
  case RasterOutcome::kFinished:
    if (result.pages == 0) {
      const char* why = cupsRasterErrorString();
      return ReportFailure(std::string("no page could be read from the raster data") +
                           (why && *why ? ": " + std::string(why) : ""));
    }
    break;
  case RasterOutcome::kBadHeader:
  case RasterOutcome::kTruncated:
    return ReportFailure(result.message + " (" + std::to_string(sink.pagesPrinted()) + " page(s) printed before)");
  case RasterOutcome::kCancelled:
    ReportToScheduler("INFO: Printing cancelled after " + std::to_string(sink.pagesPrinted()) + " page(s)");
    return closed ? 0 : 1;
  case RasterOutcome::kSinkStopped: return 1; // the sink has said why
  }
  if (!closed) return 1;
  ReportToScheduler("INFO: Printed " + std::to_string(sink.pagesPrinted()) + " page(s) on " + choices.driver);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 6 || argc > 7) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  CatchCancel();
  return Run(argc, argv);
}
