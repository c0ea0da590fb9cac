// Every failure of `quillory print` names what failed and why: the host and
// port with the system's reason, the device path, the spooler command and
// its exit status, the file, an unreadable configuration, a driver that
// cannot be loaded. The result
// code stays in the message for support, and printer states read as words.
#include "pressmark/pressmark.h"
#include "printer_setup/result_text.h"
#include "tests/tools/quillory/cli_fixture.h"

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quillory::test;

namespace {

// A loopback port nobody listens on.
int RefusingPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

TEST_F(CommandLine, EachFailureNamesWhatFailedAndWhy) {
  const std::string doc = File("doc.txt", "text\n");
  const std::string refused = std::to_string(RefusingPort());
  const struct {
    const char* name;
    std::vector<std::string> setup; // after "setup --driver drv-pcl"
    std::string platformIni;
    std::string message;
  } cases[] = {
      {"TCP connection refused", {"--port-type", "2", "--address", "127.0.0.1", "--port", refused}, "",
       "cannot open the printer (drv-pcl, port type 2): cannot connect to 127.0.0.1:" + refused +
           ": Connection refused (result "},
      {"no default device", {"--port-type", "0"}, "",
       "no printer device is set for port type 0: name it as default= under [ports] in " +
           root_.File("platform.ini").string()},
      {"missing default device", {"--port-type", "0"}, "[ports]\ndefault=/nonexistent/usb/lp0\n",
       "cannot open the printer device /nonexistent/usb/lp0: No such file or directory (result "},
      {"missing serial device", {"--port-type", "1", "--port-name", "COM3"}, "[ports]\nCOM3=/nonexistent/ttyUSB7\n",
       "cannot open the serial port COM3 (/nonexistent/ttyUSB7): No such file or directory (result "},
      {"serial device of port type 3", {"--port-type", "3", "--port-name", "COM2", "--baud", "19200"},
       "[ports]\nCOM2=/nonexistent/rfcomm0\n", "cannot open the serial port COM2 (/nonexistent/rfcomm0)"},
      {"spooler command fails", {"--port-type", "5"}, "[spooler]\ncommand=false\n",
       // When it ended (before the first write, or while the job was going
       // out) decides whether "before it took the whole job" is said too.
       "the spooler command \"false\" ended with exit status 1"},
      {"spooler command missing", {"--port-type", "5"}, "[spooler]\ncommand=/nonexistent/lp -o raw\n",
       "cannot start the spooler command \"/nonexistent/lp -o raw\": No such file or directory (result "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> setup{"--driver", "drv-pcl"};
    setup.insert(setup.end(), c.setup.begin(), c.setup.end());
    // Set-up refuses port type 0 with no default device named; the print
    // meets the platform settings as the case leaves them.
    root_.WriteFile("platform.ini", "[ports]\ndefault=/nonexistent/usb/lp0\n");
    SetUpPrinter(setup);
    std::filesystem::remove(root_.File("platform.ini"));
    if (!c.platformIni.empty()) root_.WriteFile("platform.ini", c.platformIni);
    const ProgramRun run = Quillory({"print", doc});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.output.find("Printed"), std::string::npos) << run.output;
  }
}

// A printer that drops its end part-way through a page: the job fails, and
// the first line of what the user reads is why, with nothing before it.
TEST_F(CommandLine, APrinterThatDropsTheJobIsNamedAsTheCauseOnTheFirstLine) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a page that does not fit one write\n";
  const std::string doc = File("long.txt", text);
  for (const PrinterEnding ending : {PrinterEnding::CloseAfter, PrinterEnding::ResetAfter}) {
    SCOPED_TRACE(ending == PrinterEnding::CloseAfter ? "closes" : "resets");
    LoopbackPrinter printer(ending, 20000);
    SetUpPrinter({"--driver", "drv-pcl", "--port-type", "2", "--address", "127.0.0.1", "--port",
           std::to_string(printer.port())});
    const ProgramRun run = Quillory({"print", doc});
    EXPECT_EQ(run.status, 1);
    const std::string firstLine = run.errors.substr(0, run.errors.find('\n'));
    EXPECT_NE(firstLine.find("the printer closed the connection before taking the whole job"), std::string::npos)
        << run.errors;
    EXPECT_NE(firstLine.find("127.0.0.1:" + std::to_string(printer.port())), std::string::npos) << run.errors;
    EXPECT_NE(firstLine.find("(result 7)"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("timed out"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output.find("Printed"), std::string::npos) << run.output;
  }
}

TEST_F(CommandLine, FailuresBeforeAnyPortIsOpenedSaySoToo) {
  const std::string doc = File("doc.txt", "text\n");
  const std::string config = root_.File("prnt.cfg").string();
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::string message;
  } cases[] = {
      {"corrupt configuration", [&] { root_.WriteFile("prnt.cfg", "\xFF\xFE\xFF\x09trunc"); },
       "the printer configuration is unreadable: " + config},
      {"driver that cannot be loaded", [] { WriteTestConfig({.driver = u"drv-nothing.dll"}); },
       "the printer driver \"drv-nothing\" named in " + config + " cannot be loaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    const std::string before = root_.ReadFile("prnt.cfg");
    const ProgramRun run = Quillory({"print", doc});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(root_.ReadFile("prnt.cfg"), before) << "the configuration is left as it was";
    EXPECT_FALSE(Exists("Testout.txt"));
  }
}

TEST(ResultText, PrinterStatesAndCodesReadAsWords) {
  const struct {
    int result;
    const char* words;
  } cases[] = {
      {PRN_STATUS_OFFLINE, "the printer is offline (result 100)"},
      {PRN_STATUS_PAPER_OUT, "the printer is out of paper (result 101)"},
      {PRN_STATUS_PAPER_JAM, "the printer has a paper jam (result 102)"},
      {PRN_STATUS_COVER_OPEN, "the printer cover is open (result 103)"},
      {PRN_STATUS_TIMEOUT, "the printer timed out (result 104)"},
      {PRN_STATUS_CANCELLED, "the print job was cancelled (result 105)"},
      {PRN_ERR_NO_REPLY, "the printer did not answer (result 21)"},
      {PRN_ERR_LOAD_DRIVER, "the printer driver could not be loaded (result 13)"},
      {-1, "the printer did not take the job (result -1)"},
  };
  for (const auto& c : cases) {
    quillory::setup::ForgetFailureReason();
    EXPECT_EQ(quillory::setup::DescribeFailure(c.result), c.words);
  }
}

} // namespace
