// The command line as a user runs it: `quillory setup` then `quillory print`
// delivering the document to a printer on a loopback listener.
#include "tests/tools/quillory/cli_fixture.h"
#include "tools/decoders/pcl_decoder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace quillory::test;

namespace {

TEST(QuilloryCommandLine, SetupThenPrintDeliversTheLinesToTheListener) {
  DeviceRoot root;
  TcpCapture capture;
  ProgramRun setup = Quillory({"setup", "--driver", "drv-lineprinter", "--paper", "3.5 x 8", "--port-type", "2", "--address",
                        "127.0.0.1", "--port", std::to_string(capture.port())});
  ASSERT_EQ(setup.status, 0) << setup.errors;
  ProgramRun show = Quillory({"setup", "--show"});
  // The driver as the user named it.
  EXPECT_NE(show.output.find("driver:         drv-lineprinter\n"), std::string::npos) << show.output;
  EXPECT_NE(show.output.find("3.5 x 8"), std::string::npos);

  // 50 lines on paper "3.5 x 8": 48 lines a page (2400 / 50), 30 characters a
  // line; the page layer starts a new page once the line number passes 48.
  std::string document;
  std::string expected;
  for (int i = 1; i <= 50; ++i) {
    document += "line " + std::to_string(i) + "\n";
    expected += "line " + std::to_string(i) + "\r\n";
    if (i == 49) expected += "\x0C";
  }
  document += std::string(35, 'w') + "\r\ncaf\xC3\xA9\n"; // a long line is cut at 30 characters
  expected += std::string(30, 'w') + "\r\n" + std::string(5, 'w') + "\r\ncaf\xE9\r\n\x0C";
  root.WriteFile("doc.txt", document);
  ProgramRun print = Quillory({"print", root.File("doc.txt").string()});
  EXPECT_EQ(print.status, 0) << print.errors;
  EXPECT_NE(print.output.find("Printed 2 pages"), std::string::npos) << print.output;
  EXPECT_EQ(capture.WaitForBytes(), expected);
}

TEST(QuilloryCommandLine, SetupRefusesWhatTheDriverDoesNotOffer) {
  DeviceRoot root;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"setup", "--driver", "drv-lineprinter", "--paper", "A4"}, "does not offer the paper \"A4\""},
      {{"setup", "--driver", "drv-lineprinter", "--margin", "0.5"}, "does not offer the margin \"0.5\""},
      {{"setup", "--driver", "drv-nothing"}, "cannot be loaded"},
      {{"setup", "--driver", "../lib/drv-lineprinter"}, "is not a driver name"},
      {{"setup", "--driver", "/usr/lib/drv-lineprinter.so"}, "is not a driver name"},
      {{"setup", "--driver", "drv-lineprinter", "--port-type", "6"}, "port type must be"},
      {{"setup", "--bogus"}, "unknown option"},
  };
  for (const auto& c : cases) {
    ProgramRun run = Quillory(c.args);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
  EXPECT_FALSE(std::filesystem::exists(root.File("prnt.cfg")));
  ProgramRun list = Quillory({"setup"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.output.find("Star DP8430"), std::string::npos) << list.output;
}

TEST(QuilloryCommandLine, PrintWithoutAConfigurationPrintsPclToAFileWithAPreview) {
  DeviceRoot root;
  root.WriteFile("hello.txt", "Hello\n\nworld\n");
  ProgramRun print = Quillory({"print", root.File("hello.txt").string()});
  EXPECT_EQ(print.status, 0) << print.errors;
  EXPECT_NE(print.errors.find("no printer was set up"), std::string::npos) << print.errors;
  EXPECT_NE(Quillory({"setup", "--show"}).output.find("drv-pcl\n"), std::string::npos);
  quillory::decode::DecodeResult decoded = quillory::decode::DecodePcl(root.ReadFile("Testout.txt"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ASSERT_EQ(decoded.pages.size(), 1u);
  EXPECT_FALSE(decoded.pages[0].IsBlank());
  EXPECT_TRUE(std::filesystem::exists(root.File("Testout.png")));
  EXPECT_NE(print.output.find("Testout.png"), std::string::npos) << print.output;
}

TEST(QuilloryCommandLine, EachCommandLoadsOnlyTheLibrariesItUses) {
  // The dynamic loader names every file it maps. The commands that talk to a
  // server or to CUPS load those libraries with the command line's plug-in,
  // a print loads poppler with the PDF reader only for a PDF, and orcus,
  // boost and the compression libraries with the spreadsheet reader only
  // for a spreadsheet, libmagic with the file types only for a file our own
  // checks cannot place, and ICU with the line breaking rules only for a job
  // that lays out paragraphs (not plain text).
  DeviceRoot root;
  root.WriteFile("hello.txt", "Hello\n");
  root.WriteFile("report.htm", "<html><body><p>Hello</p></body></html>");
  root.WriteFile("table.csv", "a,b\n1,2\n");
  const std::string pdf = QY_SAMPLES_DIR "/sample-document.pdf";
  ASSERT_EQ(Quillory({"setup", "--driver", "drv-pcl", "--port-type", "4"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    bool loadsTheCommands; // and with them CUPS and the cipher
    bool loadsThePdfReader;
    bool loadsTheSheetReader;
    bool loadsTheFileTypes;
    bool loadsTheLineBreaks;
  };
  for (const Case& c :
       {Case{{"print", "--no-preview", root.File("hello.txt").string()}, false, false, false, false, false},
        Case{{"print", "--no-preview", root.File("report.htm").string()}, false, false, false, false, true},
        Case{{"setup", "--show"}, false, false, false, false, false},
        Case{{"print", "--no-preview", pdf}, false, true, false, true, false},
        Case{{"print", "--no-preview", root.File("table.csv").string()}, false, false, true, false, true},
        Case{{"users", "--help"}, true, false, false, false, false},
        Case{{"cups-ppd", "--help"}, true, false, false, false, false}}) {
    std::vector<std::string> argv{BuiltProgram("quillory")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProgramRun run = RunProgram(argv, {"LD_DEBUG=files"});
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run.status, 0) << run.errors;
    // Lines of the form "PID: file=PATH [0];  needed by ...", PATH as the
    // loader found it. Only the command's own: the first line is its, and a
    // program it starts (a sanitizer build's symbolizer) writes lines too.
    auto loads = [&run](const std::string& file) {
      std::istringstream lines(run.errors);
      std::string pid;
      for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("file=");
        if (at == std::string::npos) continue;
        const std::string linePid = line.substr(0, line.find(':'));
        if (pid.empty()) pid = linePid;
        if (linePid != pid) continue;
        const std::string path = line.substr(at + 5, line.find(' ', at) - at - 5);
        if (path.substr(path.rfind('/') + 1).starts_with(file)) return true;
      }
      return false;
    };
    EXPECT_EQ(loads("quillory-commands.so"), c.loadsTheCommands);
    EXPECT_EQ(loads("libcups.so"), c.loadsTheCommands);
    EXPECT_EQ(loads("libcrypto.so"), c.loadsTheCommands);
    EXPECT_EQ(loads("quillory-pdf.so"), c.loadsThePdfReader);
    EXPECT_EQ(loads("libpoppler"), c.loadsThePdfReader);
    EXPECT_EQ(loads("vellum-sheets.so"), c.loadsTheSheetReader);
    EXPECT_EQ(loads("liborcus"), c.loadsTheSheetReader);
    EXPECT_EQ(loads("libboost_iostreams"), c.loadsTheSheetReader);
    EXPECT_EQ(loads("quillory-media-types.so"), c.loadsTheFileTypes);
    EXPECT_EQ(loads("libmagic.so"), c.loadsTheFileTypes);
    EXPECT_EQ(loads("vellum-line-breaks.so"), c.loadsTheLineBreaks);
    // The commands' plug-in reads mail text with ICU of its own.
    if (!c.loadsTheCommands) {
      EXPECT_EQ(loads("libicuuc.so"), c.loadsTheLineBreaks);
    }
  }
}

TEST(QuilloryCommandLine, AnUnreadableConfigurationIsReportedAndLeftAlone) {
  DeviceRoot root;
  root.WriteFile("prnt.cfg", "\xFF\xFE\xFF\x09trunc");
  root.WriteFile("hello.txt", "Hello\n");
  ProgramRun print = Quillory({"print", root.File("hello.txt").string()});
  EXPECT_EQ(print.status, 1);
  EXPECT_NE(print.errors.find("the printer configuration is unreadable"), std::string::npos) << print.errors;
  EXPECT_EQ(root.ReadFile("prnt.cfg"), "\xFF\xFE\xFF\x09trunc");
  EXPECT_FALSE(std::filesystem::exists(root.File("Testout.txt")));
}

TEST(QuilloryCommandLine, APrinterThatNeverTakesTheJobIsNotReportedAsPrinted) {
  DeviceRoot root;
  root.WriteFile("platform.ini", "[tcp]\nwrite_timeout_ms=300\n");
  // The printer accepts the connection and never reads; its receive buffer
  // is far smaller than the page.
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int small = 4096;
  ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  ASSERT_EQ(Quillory({"setup", "--driver", "drv-pcl", "--port-type", "2", "--address", "127.0.0.1", "--port",
                      std::to_string(ntohs(address.sin_port))})
                .status,
            0);
  root.WriteFile("hello.txt", "Hello\n");
  ProgramRun print = Quillory({"print", root.File("hello.txt").string()});
  ::close(listener);
  EXPECT_NE(print.status, 0);
  EXPECT_EQ(print.output.find("Printed"), std::string::npos) << print.output;
}

TEST(QuilloryCommandLine, LongTextContinuesOnTheNextPagesOfAGraphicalPrinter) {
  DeviceRoot root;
  ASSERT_EQ(Quillory({"setup", "--driver", "drv-pcl", "--paper", "Franklin Pocket (3.5 x 6)", "--port-type", "4"}).status,
            0);
  std::string document;
  for (int i = 1; i <= 150; ++i) document += "Line " + std::to_string(i) + " of a document that wraps\n";
  root.WriteFile("long.txt", document);
  ProgramRun print = Quillory({"print", root.File("long.txt").string()});
  ASSERT_EQ(print.status, 0) << print.errors;
  quillory::decode::DecodeResult decoded = quillory::decode::DecodePcl(root.ReadFile("Testout.txt"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ASSERT_GE(decoded.pages.size(), 3u);
  for (const auto& page : decoded.pages) EXPECT_FALSE(page.IsBlank());
  EXPECT_NE(print.output.find("Printed " + std::to_string(decoded.pages.size()) + " pages"), std::string::npos)
      << print.output;
}

TEST(QuilloryCommandLine, PrintsAnImageAtTheAskedSize) {
  DeviceRoot root;
  // A 4 x 2 black BMP, 24 bits per dot, rows padded to 12 bytes.
  std::string bmp = std::string("BM") + std::string("\x4E\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 16) +
                    std::string("\x04\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x18\0\0\0", 20) +
                    std::string(16, '\0') + std::string(24, '\0');
  root.WriteFile("black.bmp", bmp);
  ProgramRun print = Quillory({"print", root.File("black.bmp").string(), "--width", "24", "--height", "10"});
  ASSERT_EQ(print.status, 0) << print.errors;
  quillory::decode::DecodeResult decoded = quillory::decode::DecodePcl(root.ReadFile("Testout.txt"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ASSERT_EQ(decoded.pages.size(), 1u);
  quillory::decode::PageImage expected;
  ASSERT_TRUE(quillory::decode::PageImage::Make(decoded.pages[0].width, decoded.pages[0].height, &expected));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 24; ++x) expected.SetDot(x, y);
  EXPECT_EQ(quillory::decode::DescribeInkDifference(decoded.pages[0], expected), "");
  ProgramRun half = Quillory({"print", root.File("black.bmp").string(), "--width", "24"});
  EXPECT_EQ(half.status, 2);
  EXPECT_NE(half.errors.find("both --width and --height"), std::string::npos);
}

} // namespace
