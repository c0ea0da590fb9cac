// The backend quillory as CUPS runs it: jobs that need no driver reach the
// port of the queue's URI unchanged, jobs our filter printed already are done
// at once, and a port that cannot be had fails with where and why.
#include "tests/cups/cups_test_support.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <thread>

using namespace quillory::test;

namespace {

// Runs the backend with CUPS's five arguments, job, user, title, copies and options, and the job
// on standard input; a sixth argument names a file instead. An empty uri passes the bare name
// DEVICE_URI, with no equals sign, rather than an empty value.
ProgramRun Backend(const std::string& uri, const std::string& input,
                   std::vector<std::string> args = {"3", "tester", "title", "1", ""}) {
  std::vector<std::string> argv{BackendProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, {uri.empty() ? "DEVICE_URI" : "DEVICE_URI=" + uri}, input);
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated. The bytes take
// all values, zero and line ends included, so any handling of the job as text would show.
std::string Job(size_t size) {
  std::mt19937 random(14);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string TcpUri(int port) { return "quillory://tcp/127.0.0.1:" + std::to_string(port); }

TEST(Backend, AJobReachesTheNetworkPrinterUnchanged) {
  TcpCapture printer;
  const std::string job = Job(300000); // several reads and writes
  ProgramRun run = Backend(TcpUri(printer.port()), job);
  ASSERT_EQ(run.status, 0) << run.errors;
  // Compared inside EXPECT_TRUE so that a failure does not print 300000 binary bytes.
  EXPECT_TRUE(printer.WaitForBytes(1) == job);
  EXPECT_NE(run.errors.find("INFO: Sent 300000 bytes to TCP 127.0.0.1:"), std::string::npos) << run.errors;
}

TEST(Backend, AJobThatArrivesEmptyIsDoneWithoutTouchingThePrinter) {
  TcpCapture printer;
  // Empty input is what the backend gets when the filter has already printed through the driver,
  // so it must succeed and not connect.
  ProgramRun run = Backend(TcpUri(printer.port()), "");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("printed through its driver"), std::string::npos) << run.errors;
  EXPECT_EQ(printer.connectionCount(), 0);
}

TEST(Backend, AFileIsSentOncePerCopy) {
  DeviceRoot folder;
  const std::string job = Job(70000);
  folder.WriteFile("job.bin", job);
  TcpCapture printer;
  // Standard input is empty here, so the bytes can only come from the file: 3 copies of 70000 make
  // 210000 bytes, back to back.
  ProgramRun run =
      Backend(TcpUri(printer.port()), "", {"3", "tester", "title", "3", "", folder.File("job.bin").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(printer.WaitForBytes(1) == job + job + job);
}

TEST(Backend, DevicesAndSerialLinesTakeTheJob) {
  DeviceRoot folder;
  const std::string job = Job(5000);
  // A named pipe with a program reading it, as a printer device.
  const std::string fifo = folder.File("printer-pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string fromPipe;
  // Opening a named pipe for reading blocks until a writer opens it, so the reader needs a thread
  // of its own while the backend runs.
  std::thread reader([&] {
    int fd = ::open(fifo.c_str(), O_RDONLY);
    char buffer[4096];
    // read returns 0 once the backend has closed its end, which ends the loop.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) fromPipe.append(buffer, static_cast<size_t>(n));
    ::close(fd);
  });
  ProgramRun run = Backend("quillory://device" + fifo, job);
  // fromPipe belongs to the reader until the join; only after it may the test look at it.
  reader.join();
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fromPipe == job);

  PseudoTerminal line;
  ProgramRun serial = Backend("quillory://serial" + line.devicePath() + "?baud=19200", job);
  EXPECT_EQ(serial.status, 0) << serial.errors;
  // The random job holds control characters that a terminal's line processing would change, so
  // equality also shows the backend sends over a raw line.
  EXPECT_TRUE(line.Read(job.size()) == job);
  EXPECT_NE(serial.errors.find("serial line " + line.devicePath() + " at 19200 baud"), std::string::npos) << serial.errors;
}

TEST(Backend, PortsThatCannotBeHadFailWithWhereAndWhy) {
  DeviceRoot folder;
  folder.WriteFile("regular-file", "keep me");
  // The listener is gone when the lambda returns, which leaves a port number nobody listens on.
  const int closedPort = [] {
    TcpCapture gone;
    return gone.port();
  }();
  struct Case {
    std::string uri;
    const char* message;
  };
  const Case cases[] = {
      {TcpUri(closedPort), "ERROR: cannot open the printer at TCP 127.0.0.1:"},
      {"quillory://tcp/127.0.0.1", "ERROR: the device URI quillory://tcp/127.0.0.1 is not usable: "},
      {"quillory://device" + folder.File("regular-file").string(), "is not a device or a named pipe"},
      {"quillory://device/dev/no-such-printer", "ERROR: /dev/no-such-printer does not exist"},
      {"socket://127.0.0.1:9100", "starts with quillory://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    // The input must not be empty: an empty job succeeds without touching the port and would hide
    // the error.
    ProgramRun run = Backend(c.uri, "job bytes");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
  // A refused file must be neither written to nor truncated.
  EXPECT_EQ(folder.ReadFile("regular-file"), "keep me");
}

TEST(Backend, ListsItsPortsAndExplainsItsUse) {
  // CUPS runs a backend without arguments to list its devices. rfind with position 0 matches only
  // at the very start of the output.
  ProgramRun discovery = RunProgram(BackendProgram(), {});
  EXPECT_EQ(discovery.status, 0);
  EXPECT_EQ(discovery.output.rfind("network quillory \"Unknown\" \"Quillory printer port", 0), 0u) << discovery.output;
  ProgramRun help = RunProgram(BackendProgram(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: quillory JOB USER TITLE COPIES OPTIONS [FILE]"), std::string::npos);
  ProgramRun wrong = RunProgram(BackendProgram(), {"1", "2"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.errors.find("usage:"), std::string::npos);
  // No printer is started for this: the copies argument is what must be refused.
  ProgramRun copies = Backend(TcpUri(9100), "x", {"3", "tester", "title", "many", ""});
  EXPECT_EQ(copies.status, 1);
  EXPECT_NE(copies.errors.find("number of copies \"many\""), std::string::npos) << copies.errors;
}

} // namespace
