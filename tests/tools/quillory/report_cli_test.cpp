// Reports from the command line, as a user prints them: the sample invoice
// on the default PCL printer and on the Star receipt printer, read back with
// the stream decoders and zbar, and the reasons a report does not print.
#include "tests/support/barcode_reader.h"
#include "tests/support/test_support.h"
#include "tests/tools/quillory/quillory_program.h"
#include "tools/decoders/pcl_decoder.h"
#include "tools/decoders/star_decoder.h"

using namespace quillory::test;

namespace {

TEST(ReportCommandLine, PrintsTheSampleInvoiceOnThePclAndTheReceiptPrinter) {
  DeviceRoot root;
  const std::string invoice = std::string(QY_SAMPLES_DIR) + "/invoice.htm";
  const quillory::test::BarcodeList expected{"CODE-128:INV-2024-0042",
                                             "QR-Code:https://harborlane.example/pay/2024-0042"};
  ProgramRun pcl = Quillory({"print", invoice});
  ASSERT_EQ(pcl.status, 0) << pcl.all();
  EXPECT_NE(pcl.all().find("Printed 1 page"), std::string::npos) << pcl.all();
  EXPECT_TRUE(std::filesystem::exists(root.File("Testout.png")));
  quillory::decode::DecodeResult page = quillory::decode::DecodePcl(root.ReadFile("Testout.txt"));
  ASSERT_TRUE(page.ok()) << page.error;
  ASSERT_EQ(page.pages.size(), 1u);
  EXPECT_EQ(quillory::test::ReadBarcodes(page.pages[0]), expected);

  ASSERT_EQ(Quillory({"setup", "--driver", "drv-star-tsp", "--paper", "80mm x Cont. Feed", "--port-type", "4"}).status, 0);
  ProgramRun star = Quillory({"print", invoice});
  ASSERT_EQ(star.status, 0) << star.all();
  quillory::decode::DecodeResult receipt = quillory::decode::DecodeStarRaster(root.ReadFile("Testout.txt"), 1624);
  ASSERT_TRUE(receipt.ok()) << receipt.error;
  ASSERT_EQ(receipt.pages.size(), 1u);
  EXPECT_EQ(quillory::test::ReadBarcodes(receipt.pages[0]), expected);
}

TEST(ReportCommandLine, SaysWhyAReportDidNotPrint) {
  DeviceRoot root;
  root.WriteFile("empty.htm", "<html><body></body></html>");
  root.WriteFile("report.htm", "<p>x</p>");
  ProgramRun empty = Quillory({"print", root.File("empty.htm").string()});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.errors.find("empty.htm: no data to print (result 8)"), std::string::npos) << empty.all();
  ASSERT_EQ(Quillory({"setup", "--driver", "drv-pcl", "--port-type", "2", "--address", "127.0.0.1", "--port", "1"}).status,
            0);
  ProgramRun refused = Quillory({"print", root.File("report.htm").string()});
  EXPECT_EQ(refused.status, 1);
  // Refused before the report is laid out: the printer, the host and port
  // and the system's reason, with the result code (the port failure, 7).
  for (const char* part : {"(drv-pcl, port type 2)", "cannot connect to 127.0.0.1:1", "(result 7)"})
    EXPECT_NE(refused.errors.find(part), std::string::npos) << part << " in " << refused.all();
}

} // namespace
