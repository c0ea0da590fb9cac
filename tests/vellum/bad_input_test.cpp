// Files that are not what a report should be, and printers that cannot be
// reached: each gives its result, nothing crashes, nothing is lost.
#include "tests/vellum/page_ink.h"
#include "tests/vellum/report_printing_fixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quillory;
using namespace quillory::test;

namespace {

// A string literal whole, the NULs inside it included.
template <size_t N> std::string WithNul(const char (&literal)[N]) { return std::string(literal, N - 1); }

// Gives the printing calls missing, empty, damaged and oversized input and unreachable printers,
// then checks the result code together with what was printed. Every test starts on the PCL
// printer, whose output can be decoded into page images. The huge paragraph switches to the line
// printer to count characters in plain text, and the connection test writes its own
// configurations.
class BadInput : public ReportPrinting {
protected:
  void SetUp() override { UsePcl(); }
};

TEST_F(BadInput, FilesThatCannotBeReadOrHoldNothing) {
  struct Case {
    const char* name;
    std::string content; // "-": no such file
    int result;
  } cases[] = {
      {"missing.htm", "-", 1},
      {"empty.htm", "", 8},
      {"blank.htm", "  \r\n\t <html><body>\n</body></html>\n", 8},
      {"breaks only.htm", "<p></p><br><pagebreak><PAGEHEADER>just a header</PAGEHEADER>", 8},
  };
  for (const Case& c : cases) {
    if (c.content != "-") root_.WriteFile(c.name, c.content);
    EXPECT_EQ(PrintFile(c.name), c.result) << c.name;
    EXPECT_FALSE(Printed()) << c.name << ": nothing may reach the printer";
  }
  // A folder exists under that name but cannot be read as a file, so it gives 1 like a missing
  // file, not the 8 of an empty one.
  std::filesystem::create_directories(root_.File("folder.htm"));
  EXPECT_EQ(PrintFile("folder.htm"), 1);
  EXPECT_EQ(VellumPrintHTMLEx(nullptr, nullptr), 1);
  EXPECT_EQ(VellumPrintHTMLEx(u"", u""), 1);
  EXPECT_FALSE(Printed());
}

TEST_F(BadInput, DamagedMarkupPrintsWhatCanBeRead) {
  const std::string cases[] = {
      "<p>Hello</p><p align=\"cen",
      "<table border=1><tr><td>cut off in a cell",
      "<p>text</p><img src=\"does-not-exist.png\" width=\"100\" height=\"100\"><p>after the missing image</p>",
      WithNul("<p>a NUL\0 inside</p><barcode type=\"EAN13\" data=\"not digits\">"),
      "<font pts=\"99999999\">huge</font><img src=\"\"><td width=\"300%\">x",
  };
  for (const std::string& markup : cases) {
    // Removes the previous case's output; otherwise a case that wrote nothing would be judged by
    // the page before it.
    std::filesystem::remove(root_.File("Testout.txt"));
    ASSERT_EQ(Print(markup), 0) << markup;
    auto pages = PclPages();
    ASSERT_EQ(pages.size(), 1u) << markup;
    EXPECT_FALSE(pages[0].IsBlank()) << markup;
  }
}

TEST_F(BadInput, AHugeParagraphWithoutSpacesLosesNoCharacter) {
  UseLinePrinter();
  const size_t count = 10 * 1000 * 1000;
  ASSERT_EQ(Print("<p>" + std::string(count, 'x') + "</p>"), 0);
  const std::string out = Output();
  // 79 characters and the two of the line end make the 81 compared here.
  EXPECT_EQ(static_cast<size_t>(std::count(out.begin(), out.end(), 'x')), count);
  // Cut into lines as long as the page is wide.
  EXPECT_EQ(out.substr(0, 81), std::string(79, 'x') + "\r\n");
  // Measures each line up to its line end. A form feed at the start of a line is not counted: one
  // followed by 79 characters spans 80 and still measures 79.
  size_t longest = 0, start = 0;
  for (size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2)
    longest = std::max(longest, end - start - (out[start] == '\f' ? 1 : 0));
  EXPECT_EQ(longest, 79u);
}

TEST_F(BadInput, APrinterThatCannotBeReachedIsAConnectionError) {
  // A port on loopback that nobody listens on.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the zeroed address is 0, so the system picks a free one and getsockname reads back
  // which. The socket never listens and is closed before printing, so a connection to that port
  // finds nobody.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  SleepRecorder sleeps;
  WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 2, .paper = u"Letter (8.5 x 11)", .address = u"127.0.0.1",
                   .port = U16(std::to_string(ntohs(address.sin_port)))});
  EXPECT_EQ(Print("<p>x</p>"), 3);
  // A driver that cannot be loaded is one too.
  WriteTestConfig({.driver = u"drv-nothing.dll", .portType = 4});
  EXPECT_EQ(Print("<p>x</p>"), 3);
  EXPECT_FALSE(Printed());
}

} // namespace
