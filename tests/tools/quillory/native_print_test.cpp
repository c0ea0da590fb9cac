// `quillory print` on the three native-mode printers, as a user runs it: the
// sample document to the file port with a preview beside it, to the simulated
// printers over TCP, and to a printer that never answers.
#include "tests/tools/quillory/quillory_program.h"
#include "tests/support/test_support.h"
#include "tools/decoders/stream_language.h"
#include "tools/simulators/oneil_8i_simulator.h"
#include "tools/simulators/panasonic_simulator.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quillory::test;
namespace decode = quillory::decode;

namespace {

// The printers' long waits (the O'Neil wake-up, pauses between connection
// attempts) are cut to nothing: the tests look at what is sent, not when.
void SkipLongWaits(DeviceRoot& root) { root.WriteFile("platform.ini", "[waits]\npercent=0\n"); }

std::string SampleDocument() {
  std::ifstream in(QY_SAMPLE_DOCUMENT);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct NativePrinter {
  const char* driver;
  const char* paper;
  decode::StreamLanguage language;
  int pageWidth; // of the preview
};

constexpr NativePrinter kPrinters[] = {
    {"drv-panasonic", "Roll", decode::StreamLanguage::kPanasonicNative, 384},
    {"drv-oneil-8i", "Letter (8.5 x 11)", decode::StreamLanguage::kOneil8i, 1440},
    {"drv-paxar-6017", "Cont. feed", decode::StreamLanguage::kPaxar, 576},
};

TEST(NativePrint, TheSampleDocumentPrintsToTheFilePortWithALegiblePreview) {
  const std::string document = SampleDocument();
  ASSERT_FALSE(document.empty());
  for (const auto& printer : kPrinters) {
    SCOPED_TRACE(printer.driver);
    DeviceRoot root;
    SkipLongWaits(root);
    root.WriteFile("sample.txt", document);
    ProgramRun setup = Quillory({"setup", "--driver", printer.driver, "--paper", printer.paper, "--port-type", "4"});
    ASSERT_EQ(setup.status, 0) << setup.all();
    ProgramRun print = Quillory({"print", root.File("sample.txt").string()});
    ASSERT_EQ(print.status, 0) << print.all();
    EXPECT_NE(print.all().find("Testout.txt"), std::string::npos) << print.all();
    EXPECT_NE(print.all().find("Preview: "), std::string::npos) << print.all();

    const std::string stream = root.ReadFile("Testout.txt");
    EXPECT_EQ(decode::DetectLanguage(stream), printer.language);
    const decode::DecodeResult pages = decode::DecodeStream(stream, printer.language);
    ASSERT_TRUE(pages.ok()) << pages.error << " at " << pages.errorOffset;
    ASSERT_FALSE(pages.pages.empty());
    EXPECT_EQ(pages.pages[0].width, printer.pageWidth);
    // Many lines of text: many rows with ink.
    EXPECT_GT(pages.pages[0].InkedRows(), 100);

    // The preview command reads the same stream without being told its language.
    const std::string png = (root.path() / "again.png").string();
    ProgramRun preview = Quillory({"preview", root.File("Testout.txt").string(), "-o", png});
    EXPECT_EQ(preview.status, 0) << preview.all();
    EXPECT_NE(preview.all().find(decode::LanguageName(printer.language)), std::string::npos) << preview.all();
  }
}

TEST(NativePrint, PrintsToTheSimulatedPrinters) {
  DeviceRoot root;
  SkipLongWaits(root);
  root.WriteFile("note.txt", "Simulated\nprinters\n");
  {
    quillory::sim::PanasonicSimulator panasonic;
    ASSERT_TRUE(panasonic.StartTcp());
    ProgramRun setup = Quillory({"setup", "--driver", "drv-panasonic", "--port-type", "2", "--address", "127.0.0.1",
                                 "--port", std::to_string(panasonic.port())});
    ASSERT_EQ(setup.status, 0) << setup.all();
    ProgramRun print = Quillory({"print", root.File("note.txt").string()});
    EXPECT_EQ(print.status, 0) << print.all();
    panasonic.Stop();
    EXPECT_EQ(panasonic.handshakes(), 1);
    const auto packets = panasonic.packets();
    ASSERT_EQ(packets.size(), 4u); // two lines: text and line end each
    EXPECT_EQ(packets[0].meaning, "text \"Simulated\" at 0 dots, cell 12 x 12, line continues");
    EXPECT_EQ(packets[2].meaning, "text \"printers\" at 0 dots, cell 12 x 12, line continues");
  }
  {
    quillory::sim::Oneil8iSimulator oneil;
    ASSERT_TRUE(oneil.StartTcp());
    ProgramRun setup = Quillory({"setup", "--driver", "drv-oneil-8i", "--port-type", "2", "--address", "127.0.0.1",
                                 "--port", std::to_string(oneil.port())});
    ASSERT_EQ(setup.status, 0) << setup.all();
    ProgramRun print = Quillory({"print", root.File("note.txt").string()});
    EXPECT_EQ(print.status, 0) << print.all();
    oneil.Stop();
    std::vector<std::string> lines;
    for (const auto& e : oneil.events())
      if (e.kind == quillory::sim::Oneil8iEvent::Kind::Line) lines.push_back(e.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Simulated", "printers"}));
  }
}

// `quillory status` on each answer the O'Neil 8i can give, and on a driver
// without a status query.
TEST(NativePrint, StatusSaysWhatThePrinterAnswered) {
  using quillory::sim::Oneil8iStatus;
  struct Case {
    Oneil8iStatus answer;
    const char* output;
    int exitStatus;
  };
  const Case cases[] = {
      {Oneil8iStatus::Ready, ": ready (status 0)", 0},
      {Oneil8iStatus::PaperOut, ": the printer is out of paper (status 2)", 3},
      {Oneil8iStatus::PaperJam, ": the printer has a paper jam (status 3)", 3},
      {Oneil8iStatus::TimedOut, ": the printer has timed out (status 5)", 3},
      {Oneil8iStatus::Cancelled, ": the print job was cancelled (status 6)", 3},
      {Oneil8iStatus::Garbage, "gave no status it could be read from (result 17)", 1},
      {Oneil8iStatus::Silent, "did not answer the status query (result 21)", 1},
  };
  DeviceRoot root;
  SkipLongWaits(root);
  for (const Case& c : cases) {
    SCOPED_TRACE(quillory::sim::Oneil8iStatusName(c.answer));
    quillory::sim::Oneil8iSimulator oneil(c.answer);
    ASSERT_TRUE(oneil.StartTcp());
    const std::string port = std::to_string(oneil.port());
    ConfigSpec config;
    config.driver = u"drv-oneil-8i.dll";
    config.portType = 2;
    config.address = u"127.0.0.1";
    config.port = U16(port);
    WriteTestConfig(config);
    ProgramRun status = Quillory({"status"});
    EXPECT_EQ(status.status, c.exitStatus) << status.all();
    EXPECT_NE(status.all().find("drv-oneil-8i.dll on 127.0.0.1:" + port), std::string::npos) << status.all();
    EXPECT_NE(status.all().find(c.output), std::string::npos) << status.all();
  }
  ASSERT_EQ(Quillory({"setup", "--driver", "drv-paxar-6017", "--port-type", "4"}).status, 0);
  ProgramRun paxar = Quillory({"status"});
  EXPECT_EQ(paxar.status, 1);
  EXPECT_NE(paxar.all().find("cannot ask the printer for its status (result 9)"), std::string::npos) << paxar.all();
}

TEST(NativePrint, APanasonicPrinterThatNeverAnswersIsReported) {
  DeviceRoot root;
  SkipLongWaits(root);
  root.WriteFile("note.txt", "Nobody home\n");
  quillory::sim::SimulatorOptions options;
  options.handshake = quillory::sim::HandshakeReply::Silent;
  quillory::sim::PanasonicSimulator silent(options);
  ASSERT_TRUE(silent.StartTcp());
  ProgramRun setup = Quillory({"setup", "--driver", "drv-panasonic", "--port-type", "2", "--address", "127.0.0.1",
                               "--port", std::to_string(silent.port())});
  ASSERT_EQ(setup.status, 0) << setup.all();
  ProgramRun print = Quillory({"print", root.File("note.txt").string()});
  EXPECT_NE(print.status, 0) << print.all();
  EXPECT_NE(print.all().find("21"), std::string::npos) << print.all();
  EXPECT_EQ(print.all().find("Printed"), std::string::npos) << print.all();
  silent.Stop();
  EXPECT_EQ(silent.handshakes(), 5);
}

} // namespace
