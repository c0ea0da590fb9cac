// The sample invoice from the report renderer on the three native-mode
// printers, as a user prints it with `quillory print REPORT.htm`: to the file
// port, read back with the stream decoders (text where the printer's own
// fonts print it, barcodes scanned with zbar where the printer draws them),
// and to the simulated printers over TCP.
#include "tests/support/barcode_reader.h"
#include "tests/support/test_support.h"
#include "tests/tools/quillory/quillory_program.h"
#include "tools/decoders/oneil_8i_decoder.h"
#include "tools/decoders/panasonic_native_decoder.h"
#include "tools/decoders/paxar_decoder.h"
#include "tools/simulators/oneil_8i_simulator.h"
#include "tools/simulators/panasonic_simulator.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace quillory::test;
namespace decode = quillory::decode;

namespace {

// The printers' long waits (the O'Neil wake-up, pauses between connection
// attempts) are cut to nothing: the tests look at what is sent, not when.
void SkipLongWaits(DeviceRoot& root) { root.WriteFile("platform.ini", "[waits]\npercent=0\n"); }

const std::string kInvoice = std::string(QY_SAMPLES_DIR) + "/invoice.htm";
const std::string kCode128 = "CODE-128:INV-2024-0042";

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// Sets up the driver on the file port and prints the invoice; the stream the
// printer would have received.
std::string PrintInvoiceToFile(DeviceRoot& root, const char* driver, const char* paper) {
  ProgramRun setup = Quillory({"setup", "--driver", driver, "--paper", paper, "--port-type", "4"});
  EXPECT_EQ(setup.status, 0) << setup.all();
  ProgramRun print = Quillory({"print", kInvoice});
  EXPECT_EQ(print.status, 0) << print.all();
  EXPECT_TRUE(Contains(print.all(), "Printed 1 page")) << print.all();
  EXPECT_TRUE(Contains(print.all(), "Preview: ")) << print.all();
  return root.ReadFile("Testout.txt");
}

std::vector<std::string> AllBarcodes(const decode::DecodeResult& decoded) {
  std::vector<std::string> found;
  for (const auto& page : decoded.pages)
    for (auto& code : ReadBarcodes(page)) found.push_back(std::move(code));
  return found;
}

TEST(NativeReport, PanasonicPrintsTheInvoiceTextInItsFontsAndTheBarcodeWithItsCommand) {
  DeviceRoot root;
  SkipLongWaits(root);
  const std::string stream = PrintInvoiceToFile(root, "drv-panasonic", "Roll");
  const decode::PanasonicNativeDecodeResult decoded = decode::DecodePanasonicNative(stream);
  ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
  std::string text;
  for (const auto& packet : decoded.texts) text += packet.text + (packet.lineContinues ? "" : "\n");
  for (const char* expected : {"INVOICE", "Total due", "Thank you for your order."})
    EXPECT_TRUE(Contains(text, expected)) << expected << " in\n" << text;
  // Both barcodes go to the printer's barcode command with their data.
  std::vector<std::string> data;
  for (const auto& barcode : decoded.barcodes) data.push_back(barcode.text);
  EXPECT_NE(std::find(data.begin(), data.end(), "INV-2024-0042"), data.end());
  EXPECT_NE(std::find(data.begin(), data.end(), "https://harborlane.example/pay/2024-0042"), data.end());
  const auto scanned = AllBarcodes(decoded);
  EXPECT_NE(std::find(scanned.begin(), scanned.end(), kCode128), scanned.end());
  // The company logo is a bitmap: its dot lines are in the stream.
  EXPECT_TRUE(std::any_of(decoded.packets.packets.begin(), decoded.packets.packets.end(),
                          [](const auto& packet) { return packet.command == "PD"; }));
}

TEST(NativeReport, PaxarPrintsTheInvoiceTextBitmapAndCode128) {
  DeviceRoot root;
  SkipLongWaits(root);
  const std::string stream = PrintInvoiceToFile(root, "drv-paxar-6017", "Cont. feed");
  const decode::PaxarDecodeResult decoded = decode::DecodePaxar(stream);
  ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
  for (const char* expected : {"INVOICE", "Total due", "Thank you for your order."})
    EXPECT_TRUE(Contains(stream, expected)) << expected;
  // The logo goes out as dot rows; Code 128 is the printer's own symbology
  // 2, while QR codes are not in its table and are left out.
  EXPECT_TRUE(Contains(stream, std::string("\x1bV\x01\x00", 4)));
  ASSERT_EQ(decoded.barcodes.size(), 1u);
  EXPECT_EQ(decoded.barcodes[0].digit, '2');
  EXPECT_EQ(decoded.barcodes[0].data, "INV-2024-0042");
  EXPECT_EQ(AllBarcodes(decoded), std::vector<std::string>{kCode128});
}

TEST(NativeReport, Oneil8iPrintsTheInvoiceAsTextOnItsPage) {
  DeviceRoot root;
  SkipLongWaits(root);
  const std::string stream = PrintInvoiceToFile(root, "drv-oneil-8i", "8.5 x 7");
  const decode::DecodeResult decoded = decode::DecodeOneil8i(stream);
  ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
  ASSERT_EQ(decoded.pages.size(), 1u);
  EXPECT_EQ(decoded.pages[0].width, decode::kOneil8iLineDots * decode::kOneil8iScale);
  // A text printer: the barcode's data and the footer print as text lines.
  for (const char* expected : {"INVOICE", "Total due", "INV-2024-0042", "Invoice 2024-0042 - Page 1"})
    EXPECT_TRUE(Contains(stream, expected)) << expected;
  EXPECT_GT(decoded.pages[0].InkedRows(), 300);
}

TEST(NativeReport, PrintsToTheSimulatedPrinters) {
  DeviceRoot root;
  SkipLongWaits(root);
  {
    quillory::sim::PanasonicSimulator panasonic;
    ASSERT_TRUE(panasonic.StartTcp());
    ASSERT_EQ(Quillory({"setup", "--driver", "drv-panasonic", "--port-type", "2", "--address", "127.0.0.1", "--port",
                        std::to_string(panasonic.port())})
                  .status,
              0);
    ProgramRun print = Quillory({"print", kInvoice});
    EXPECT_EQ(print.status, 0) << print.all();
    panasonic.Stop();
    const auto packets = panasonic.packets();
    EXPECT_TRUE(std::any_of(packets.begin(), packets.end(),
                            [](const auto& p) { return Contains(p.meaning, "INVOICE"); }));
    EXPECT_TRUE(std::any_of(packets.begin(), packets.end(), [](const auto& p) {
      return Contains(p.meaning, "barcode data \"(https://harborlane.example/pay/2024-0042\"");
    }));
  }
  {
    quillory::sim::Oneil8iSimulator oneil;
    ASSERT_TRUE(oneil.StartTcp());
    ASSERT_EQ(Quillory({"setup", "--driver", "drv-oneil-8i", "--port-type", "2", "--address", "127.0.0.1", "--port",
                        std::to_string(oneil.port())})
                  .status,
              0);
    ProgramRun print = Quillory({"print", kInvoice});
    EXPECT_EQ(print.status, 0) << print.all();
    oneil.Stop();
    std::string lines;
    for (const auto& e : oneil.events())
      if (e.kind == quillory::sim::Oneil8iEvent::Kind::Line) lines += e.text + "\n";
    EXPECT_TRUE(Contains(lines, "Total due")) << lines;
    EXPECT_TRUE(Contains(lines, "INV-2024-0042")) << lines;
  }
}

} // namespace
