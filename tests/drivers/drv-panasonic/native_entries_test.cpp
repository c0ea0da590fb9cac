// drv-panasonic's entries: what it reports, its answers without a job and to
// what it does not support, opening over TCP, a serial line and the file
// port, a printer that never answers, and PrnRead.
#include "tests/drivers/drv-panasonic/native_fixture.h"

#include "interfaces/outlib.h"
#include "platform/settings.h"
#include "tools/decoders/panasonic_native_decoder.h"

#include <functional>

namespace quillory::test {
namespace {

// Exercises the text-oriented Panasonic driver from its exported entries up to whole jobs. The
// first test loads the library by name and calls it without a job; the others open a job through
// the fixture or PrnOpenByConfig, call the Prn functions and then inspect what reached the
// simulator or the output file. The configuration must be in place before the open, since it
// selects the port: StartPrinter is used for the simulated printer, while the serial and file
// tests write their own. Expected results without a job are plain numbers, and the whole map is
// compared, so an entry that is added or lost fails the test as well as a changed answer.
TEST_F(PanasonicNativeTest, TheDriverDescribesItselfAndAnswersWithoutAJob) {
  DriverLibrary driver("drv-panasonic");
  ASSERT_TRUE(driver.loaded());
  const DriverInfo info = ReadDriverInfo(driver.Entry<PFN_DrvGetDriverInfo>("DrvGetDriverInfo"));
  EXPECT_EQ(info.name, u"Panasonic");
  EXPECT_EQ(info.version, u"1.0");
  EXPECT_EQ(info.papers, std::vector<std::u16string>{u"Roll"});
  EXPECT_EQ(info.margins, std::vector<std::u16string>{u"0"});
  EXPECT_EQ(info.modes, std::vector<std::u16string>{u"Standard"});
  PrnPrintCap cap{};
  EXPECT_EQ(driver.Entry<PFN_PrnGetPrintCap>("PrnGetPrintCap")(nullptr, &cap), 0);
  EXPECT_EQ(ValuesOf(cap), (PrintCapValues{0, 0, 0, 200, 200, 0}));
  EXPECT_EQ(ExportedOptionalEntries(driver), (std::vector<std::string>{"PrnGetPrinterStatus", "PrnSetOption",
                                                                       "PrnSetFontEx", "PrnRead", "PrnReadMagCard"}));
  const NullJobAnswers answers = AnswersWithoutAJob(driver);
  const std::map<std::string, int> expected = {
      {"PrnClose", 1},         {"PrnNewPage", 0},       {"PrnDrawBitmap", 1},       {"PrnDrawBitmapStretch", 9},
      {"PrnDrawChars", 1},     {"PrnWrite", 1},         {"PrnDrawLine", 9},         {"PrnDrawRectangle", 9},
      {"PrnDrawRectangleFrame", 9}, {"PrnGetPageExtent", 1}, {"PrnSetFont", 1},    {"PrnSetOrientation", 9},
      {"PrnGetCharHeight", 1}, {"PrnGetCharsWidth", 1}, {"PrnSetFontOptions", 9},   {"PrnDrawLogo", 1},
      {"PrnDrawBarCode", 1},   {"PrnGetPrinterStatus", 9}, {"PrnSetOption", 9},     {"PrnSetFontEx", 0},
      {"PrnRead", 1},          {"PrnReadMagCard", 9},
  };
  EXPECT_EQ(answers.results, expected);
  EXPECT_FALSE(answers.outputsTouched);
}

TEST_F(PanasonicNativeTest, WhatThePrinterCannotDoIsRefusedWithoutSendingAnything) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  // An arbitrary marker: it must still be there after PrnGetPrinterStatus has refused.
  int status = -7;
  EXPECT_EQ(PrnNewPage(job), PRN_OK); // roll paper: nothing to send
  EXPECT_EQ(PrnDrawLine(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawRectangle(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawRectangleFrame(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetOrientation(job, 1), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetFontOptions(job, 1, 1, 1), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnGetPrinterStatus(job, &status), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnReadMagCard(job, 0, 0, 0, 0, 0, 0, 0, 0), PRN_ERR_NOT_SUPPORTED);
  // Unlike its neighbours, this entry answers an open job with a bad option instead of "not
  // supported".
  EXPECT_EQ(PrnSetOption(job, 2, 1), PRN_ERR_BAD_OPTION);
  EXPECT_EQ(PrnGetDeviceContext(job), nullptr);
  EXPECT_EQ(status, -7);
  int width = 0, height = 0;
  EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
  EXPECT_EQ(width, 384);
  // The largest 16-bit value stands in for a length, as roll paper has no page end.
  EXPECT_EQ(height, 65535);
  // Nothing arrives from the printer unasked: the port's own time-out code.
  unsigned char buffer[8];
  // Passed by address, so it is set to the buffer's capacity before the call.
  int length = sizeof buffer;
  EXPECT_EQ(PrnRead(job, buffer, &length, 20), OUTLIB_ERR_TIMEOUT);
  EXPECT_EQ(Close(), PRN_OK);
  // Checked after the close, so that anything the close itself sent would count too. Packets and
  // stray bytes are kept apart by the simulator, and both must be empty to show that nothing was
  // sent.
  EXPECT_TRUE(printer.packets().empty());
  EXPECT_TRUE(printer.strayBytes().empty());
}

TEST_F(PanasonicNativeTest, OpenStartsFromAnEmptyHandleAndHandsItBackOnlyWhenThePrinterAnswered) {
  auto& printer = StartPrinter();
  // A made-up handle that is never dereferenced here. The raster driver refuses such a variable
  // with PRN_ERR_ALREADY_OPEN; this one overwrites it.
  PrnJob stale = reinterpret_cast<PrnJob>(0x1);
  ASSERT_EQ(PrnOpenByConfig(&stale), PRN_OK); // never 3
  ASSERT_NE(stale, reinterpret_cast<PrnJob>(0x1));
  EXPECT_EQ(PrnClose(stale), PRN_OK);
  EXPECT_EQ(printer.handshakes(), 1);

  const struct {
    sim::HandshakeReply reply;
    int result;
  } cases[] = {{sim::HandshakeReply::Silent, PRN_ERR_NO_REPLY}, {sim::HandshakeReply::Garbage, PRN_ERR_DEVICE}};
  // Silence and garbage use up the same five attempts but give different results: no reply at all
  // against a device that answers wrongly.
  for (const auto& c : cases) {
    sim::SimulatorOptions options;
    options.handshake = c.reply;
    auto& silent = StartPrinter(options);
    // Set to a non-null value again, so the null found afterwards must have been written by the
    // failed open.
    PrnJob job = reinterpret_cast<PrnJob>(0x1);
    EXPECT_EQ(PrnOpenByConfig(&job), c.result);
    EXPECT_EQ(job, nullptr);
    silent.Stop();
    EXPECT_EQ(silent.handshakes(), 5); // every attempt
  }
}

TEST_F(PanasonicNativeTest, APacketThePrinterNeverAcknowledgesIsReportedAsNoReply) {
  // Each entry's first packet is answered with a stop frame: the entry gives
  // the driver contract's "no reply", never the link's own -1.
  const int code39 = 0;
  // The barcode case captures by reference because it passes the address of code39, which outlives
  // the loop.
  const struct {
    const char* name;
    std::function<int(PrnJob)> print;
  } cases[] = {
      {"text", [](PrnJob job) { return PrnDrawChars(job, u"x", 0, 0); }},
      {"logo", [](PrnJob job) { return PrnDrawLogo(job, 0, 0, 1, 1, u"3"); }},
      {"barcode", [&](PrnJob job) { return PrnDrawBarCode(job, 0, 0, &code39, u"123", 100, 0, 0, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimulatorOptions options;
    // The key is the number of the packet as the printer counts them. Each case gets a new printer
    // and a new job, so 1 is the first packet of the entry under test.
    options.script = {{1, sim::PacketReply::StopFrame}};
    auto& printer = StartPrinter(options);
    PrnJob job = Open();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(c.print(job), PRN_ERR_NO_REPLY);
    EXPECT_EQ(printer.packets().size(), 1u);  // nothing after the refused packet
    Close();
  }
}

TEST_F(PanasonicNativeTest, PrintsOverASerialLine) {
  printer_ = std::make_unique<sim::PanasonicSimulator>();
  ASSERT_TRUE(printer_->StartPseudoTerminal());
  // Maps the port name COM4 to the pseudo-terminal's path. The simulator has to be started first,
  // as the path comes from it, and the mapping must exist before the job opens the port.
  ASSERT_EQ(qySetPlatformSetting("ports", "COM4", printer_->devicePath().c_str()), 0);
  WriteTestConfig({.driver = u"drv-panasonic.dll", .portType = 3, .portName = u"COM4", .baudRate = u"9600"});
  PrnJob job = Open();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(PrnDrawChars(job, u"Serial", 0, 0), PRN_OK);
  // The line end is drawn by a call of its own and travels as a second packet; the text packet
  // before it leaves the line open.
  EXPECT_EQ(PrnDrawChars(job, u"\r\n", 0, 0), PRN_OK);
  EXPECT_EQ(Close(), PRN_OK);
  EXPECT_EQ(printer_->handshakes(), 1);
  const auto packets = printer_->packets();
  ASSERT_EQ(packets.size(), 2u);
  ExpectPacket(packets[0], "PU", 1, TextPayload("Serial", 0));
  ExpectPacket(packets[1], "PU", 2, LineEndPayload());
  EXPECT_TRUE(packets[0].understood);
  // The decoded meaning is checked besides the bytes: position 0, the 12 x 12 cell, and a line
  // that continues because "Serial" carried no line end.
  EXPECT_EQ(packets[0].meaning, "text \"Serial\" at 0 dots, cell 12 x 12, line continues");
}

TEST_F(PanasonicNativeTest, TheFilePortKeepsTheStreamWithoutAHandshake) {
  WriteTestConfig({.driver = u"drv-panasonic.dll", .portType = 4});
  PrnJob job = Open();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(PrnDrawChars(job, u"Kept", 0, 0), PRN_OK);
  EXPECT_EQ(PrnDrawChars(job, u"\r\n", 0, 0), PRN_OK);
  // The job is closed before the file is read, so the stream is complete by then.
  EXPECT_EQ(Close(), PRN_OK);
  const std::string stream = root_.ReadFile("Testout.txt");
  ASSERT_FALSE(stream.empty());
  EXPECT_EQ(stream[0], 0x02); // a packet first: no handshake request
  const auto decoded = decode::DecodePanasonicNative(stream);
  EXPECT_TRUE(decoded.ok()) << decoded.error;
  // The line end counts as a text of its own, so "Kept" and the CR LF make two.
  ASSERT_EQ(decoded.texts.size(), 2u);
  EXPECT_EQ(decoded.texts[0].text, "Kept");
  // Numbering starts at 1 without a handshake too, and goes up by one per packet.
  EXPECT_EQ(decoded.packets.packets[0].sequence, 1);
  EXPECT_EQ(decoded.packets.packets[1].sequence, 2);
  EXPECT_TRUE(sleeps_.sleeps().empty()); // nothing waited for
}

} // namespace
} // namespace quillory::test
