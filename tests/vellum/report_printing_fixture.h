#pragma once
// Reports printed through the renderer's exported entry on a printer whose
// stream goes to the file port, decoded back into pages.
#include "interfaces/vellum.h"
#include "tests/support/test_support.h"
#include "tools/decoders/pcl_decoder.h"
#include "tools/decoders/star_decoder.h"

namespace quillory::test {

class ReportPrinting : public ::testing::Test {
protected:
  void UsePcl() { WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 4, .paper = u"Letter (8.5 x 11)"}); }
  void UseStar() { WriteTestConfig({.driver = u"drv-star-tsp.dll", .portType = 4, .paper = u"80mm x Cont. Feed"}); }
  void UseLinePrinter() {
    WriteTestConfig({.driver = u"drv-lineprinter.dll", .portType = 4, .paper = u"8.5 x 11"});
  }

  // Writes the markup to a file in the device root and prints it.
  int Print(const std::string& markup, const std::u16string& options = u"") {
    root_.WriteFile("report.htm", markup);
    return PrintFile("report.htm", options);
  }
  int PrintFile(const std::string& name, const std::u16string& options = u"") {
    return VellumPrintHTMLEx(U16(root_.File(name).string()).c_str(), options.c_str());
  }
  std::string Output() const { return root_.ReadFile("Testout.txt"); }
  bool Printed() const { return std::filesystem::exists(root_.File("Testout.txt")); }

  // The PCL pages printed; a stream that does not decode fails the test.
  std::vector<decode::PageImage> PclPages() const {
    decode::DecodeResult decoded = decode::DecodePcl(Output());
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    return decoded.pages;
  }
  std::vector<decode::PageImage> StarPages() const {
    decode::DecodeResult decoded = decode::DecodeStarRaster(Output(), 1624);
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    return decoded.pages;
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
};

} // namespace quillory::test
