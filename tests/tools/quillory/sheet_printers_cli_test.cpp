// The sheet printers from the command line, as a user runs them: the sample
// document and a picture printed on the Canon i70 and the Brother MW140 to
// the file port with their previews, and on the MW140 to the simulated
// printer, run both in this process and as `quillory simulate brother`.
#include "platform/settings.h"
#include "tests/support/test_support.h"
#include "tests/tools/quillory/quillory_program.h"
#include "tools/decoders/stream_language.h"
#include "tools/simulators/brother_simulator.h"

#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

using namespace quillory;
using namespace quillory::test;

namespace {

// A black picture of the given size, written with libpng.
bool WriteBlackPng(const std::filesystem::path& path, int width, int height) {
  // The braces zero the whole struct, including the opaque pointer, as libpng's simplified API
  // requires before the version is filled in.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_GRAY;
  // PNG_FORMAT_GRAY takes one byte a dot and 0 is black, so the 40 x 24 block is 960 zero bytes.
  std::vector<uint8_t> dots(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // A row stride of 0 tells libpng that the rows follow each other without padding, which is how
  // dots is laid out.
  return png_image_write_to_file(&image, path.c_str(), 0, dots.data(), 0, nullptr) != 0;
}

// The ink a black picture of width x height leaves at the top left of a page.
bool IsBlackBlockAtTopLeft(const decode::PageImage& page, int width, int height) {
  // The expected page takes the decoded page's own size and gets dots only inside the block, so
  // the comparison covers the rest of the page too.
  decode::PageImage expected;
  decode::PageImage::Make(page.width, page.height, &expected);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) expected.SetDot(x, y);
  return decode::SameInk(page, expected);
}

// The language is detected from the stream itself, so one helper reads both printers' output and
// no test has to pass the driver on.
decode::DecodeResult DecodeFile(const std::string& stream) {
  return decode::DecodeStream(stream, decode::DetectLanguage(stream));
}

class SheetPrinters : public ::testing::Test {
protected:
  void SetUp() override {
    // The MW140 waits 17.6 s after each sheet; here it need not.
    ASSERT_EQ(qySetPlatformSetting("waits", "percent", "0"), 0);
    // The tests print this picture with --width 40 --height 24 and look for a block of that size;
    // change the three together.
    ASSERT_TRUE(WriteBlackPng(root_.File("block.png"), 40, 24));
  }
  // Built before SetUp writes into it, and destroyed after a test's local objects, so a simulator
  // that saves sheets here is gone first.
  DeviceRoot root_;
};

TEST_F(SheetPrinters, TheSampleAndAPictureGoToTheFilePortWithAPreview) {
  struct Case {
    const char* driver;
    const char* paper;
    const char* language;
    // Page size in dots. Both MW140 papers give 816 x 1160, since the A4 reduction still comes out
    // on an A7 sheet.
    int width, height;
    const char* printed; // the sample takes two A7 sheets at the head's own resolution
  } cases[] = {
      {"drv-canon", "A4 (210mm x 297mm)", "canon", 2272, 3232, "Printed 1 page to"},
      {"drv-mw140", "A7 (74mm x 105mm)", "mw140", 816, 1160, "Printed 2 pages to"},
      {"drv-mw140", "A4 to A7 reduction", "mw140", 816, 1160, "Printed 1 page to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " " + c.paper);
    ProgramRun setup = Quillory({"setup", "--driver", c.driver, "--paper", c.paper, "--port-type", "4"});
    ASSERT_EQ(setup.status, 0) << setup.all();
    ProgramRun print = Quillory({"print", QY_SAMPLE_DOCUMENT});
    ASSERT_EQ(print.status, 0) << print.all();
    EXPECT_NE(print.all().find(c.printed), std::string::npos) << print.all();
    EXPECT_NE(print.all().find(std::string(c.language) + ")"), std::string::npos) << print.all();
    decode::DecodeResult decoded = DecodeFile(root_.ReadFile("Testout.txt"));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_FALSE(decoded.pages.empty());
    // The preview is Testout.png for a single page and numbered for more, so the two-sheet A7 case
    // looks for Testout-1.png.
    EXPECT_TRUE(std::filesystem::exists(root_.File(decoded.pages.size() == 1 ? "Testout.png" : "Testout-1.png")));
    for (const decode::PageImage& page : decoded.pages) {
      EXPECT_EQ(std::pair(page.width, page.height), std::pair(c.width, c.height));
      EXPECT_GT(page.InkedRows(), 20);
    }

    // The size asked for is the picture's own, 40 x 24, so each dot of the picture should give one
    // dot on the page.
    print = Quillory({"print", root_.File("block.png").string(), "--width", "40", "--height", "24"});
    ASSERT_EQ(print.status, 0) << print.all();
    decoded = DecodeFile(root_.ReadFile("Testout.txt"));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    // One page, even right after the two-sheet sample: each job has to replace what Testout.txt
    // held, not add to it.
    ASSERT_EQ(decoded.pages.size(), 1u);
    EXPECT_TRUE(IsBlackBlockAtTopLeft(decoded.pages[0], 40, 24));
  }
}

TEST_F(SheetPrinters, TheMw140PrintsToTheSimulatedPrinterAndHearsItsStatus) {
  sim::BrotherOptions options;
  options.pageFolder = root_.path().string();
  // Sheets are counted across jobs. The sample, reduced to one sheet, is sheet 1 and the picture
  // is sheet 2, so the jam hits the second print. On plain A7 paper the sample would take two
  // sheets and meet the jam itself.
  options.afterSheetNumber[2] = {sim::BrotherState::Ready, sim::BrotherState::Jam};
  sim::BrotherSimulator printer(options);
  // Started before setup runs, because the port number passed there comes from the running
  // simulator.
  ASSERT_TRUE(printer.StartTcp());
  ProgramRun setup = Quillory({"setup", "--driver", "drv-mw140", "--paper", "A4 to A7 reduction", "--port-type", "2",
                               "--address", "127.0.0.1", "--port", std::to_string(printer.port())});
  ASSERT_EQ(setup.status, 0) << setup.all();
  ProgramRun print = Quillory({"print", QY_SAMPLE_DOCUMENT});
  ASSERT_EQ(print.status, 0) << print.all();
  ASSERT_TRUE(printer.WaitForSheets(1));
  EXPECT_GT(printer.sheets()[0].InkedRows(), 100);
  EXPECT_TRUE(std::filesystem::exists(root_.File("sheet-1.png")));
  // The second sheet jams: it came out, but the print is reported as failed.
  print = Quillory({"print", root_.File("block.png").string(), "--width", "40", "--height", "24"});
  EXPECT_NE(print.status, 0) << print.all();
  EXPECT_NE(print.all().find("102"), std::string::npos) << print.all();
  ASSERT_TRUE(printer.WaitForSheets(2));
  EXPECT_TRUE(IsBlackBlockAtTopLeft(printer.sheets()[1], 40, 24));
  EXPECT_EQ(printer.streamError(), "");
}

// `quillory simulate brother` in its own process, with its output read line
// by line.
class SimulatorProcess {
public:
  // Standard output and errors share one pipe, so Line returns both in the order written. If the
  // pipe cannot be made, pid_ stays -1 and output_ null, and Line gives "".
  explicit SimulatorProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = SpawnProgram(BuiltProgram("quillory"), args, STDIN_FILENO, fds[1], fds[1]);
    // The parent must drop its copy of the write end; otherwise the pipe would never reach its end
    // after the child exits, and a loop reading until "" would hang.
    close(fds[1]);
    output_ = fdopen(fds[0], "r");
  }
  ~SimulatorProcess() {
    // The check matters: kill with a pid of -1 would signal every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_) fclose(output_);
  }
  // The next line it printed ("" at its end).
  std::string Line() {
    // An empty line comes back as "\n", so "" is left to mean the end. A line over 1023 characters
    // comes in several pieces.
    char line[1024];
    return output_ && fgets(line, sizeof line, output_) ? std::string(line) : std::string();
  }
  // Waits for it to end by itself; its exit status.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // Forgets the reaped process, so the destructor does not signal a pid the system may have
    // given to another.
    pid_ = -1;
    // A process ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

TEST_F(SheetPrinters, TheSimulateCommandTakesAJobAndKeepsItsSheet) {
  const std::filesystem::path sheets = root_.path() / "sheets";
  std::filesystem::create_directories(sheets);
  // Port 0 lets the system pick a free port, and --count 1 makes the simulator end after one
  // sheet, which the reading loop and Wait below rely on.
  SimulatorProcess simulator({"simulate", "brother", "--port", "0", "--pages", sheets.string(), "--count", "1"});
  // Blocks until the simulator has printed its address, so setup cannot run before the port is
  // known.
  const std::string first = simulator.Line();
  const size_t colon = first.rfind("127.0.0.1:");
  ASSERT_NE(colon, std::string::npos) << first;
  const std::string port = std::to_string(std::stoi(first.substr(colon + 10)));
  ASSERT_EQ(Quillory({"setup", "--driver", "drv-mw140", "--port-type", "2", "--address", "127.0.0.1", "--port", port}).status,
            0);
  ProgramRun print = Quillory({"print", root_.File("block.png").string(), "--width", "40", "--height", "24"});
  ASSERT_EQ(print.status, 0) << print.all();
  std::string log;
  // The output is read to its end before Wait; a child blocked on a full pipe would never exit.
  for (std::string line; !(line = simulator.Line()).empty();) log += line;
  EXPECT_EQ(simulator.Wait(), 0);
  EXPECT_NE(log.find("sheet 1 fed out"), std::string::npos) << log;
  EXPECT_NE(log.find("1 sheets, 1 initialisations"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(sheets / "sheet-1.png")) << log;
}

TEST_F(SheetPrinters, TheSimulateCommandExplainsItselfAndRefusesBadOptions) {
  ProgramRun help = Quillory({"simulate", "brother", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.all().find("usage: quillory simulate brother"), std::string::npos) << help.all();
  EXPECT_NE(help.all().find("[waits]"), std::string::npos) << help.all();
  EXPECT_NE(Quillory({"simulate", "--help"}).all().find("brother"), std::string::npos);
  struct Case {
    std::vector<std::string> args;
    // 2 is for a command line that is wrong in itself, 1 for a well-formed one whose folder does
    // not exist.
    int status;
    const char* message;
  } cases[] = {
      {{"simulate", "brother", "--status", "on-fire"}, 2, "not \"on-fire\""},
      {{"simulate", "brother", "--after-sheet", "two=jam"}, 2, "N=BLOCKS"},
      {{"simulate", "brother", "--port", "70000"}, 2, "port number"},
      {{"simulate", "brother", "--pages", (root_.path() / "absent").string()}, 1, "is not a folder"},
      {{"simulate", "brother", "extra"}, 2, "unexpected argument"},
  };
  for (const Case& c : cases) {
    ProgramRun run = Quillory(c.args);
    EXPECT_EQ(run.status, c.status) << run.all();
    EXPECT_NE(run.all().find(c.message), std::string::npos) << run.all();
  }
}

} // namespace
