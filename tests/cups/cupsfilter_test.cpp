// The CUPS filter chain with our PPD, run by cupsfilter: a PDF made by
// Ghostscript becomes the driver's stream, whose page has the dots poppler
// gives the same PDF at the driver's resolution.
#include "tests/cups/cups_test_support.h"
#include "tests/cups/private_cups.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"
#include "tools/decoders/pcl_decoder.h"
#include "tools/decoders/star_decoder.h"

#include <gtest/gtest.h>

using namespace quillory::test;

namespace {

struct Chain {
  const char* driver;
  double widthPt; // the PPD's default paper
  double heightPt;
  int dpi;
  const char* options;
  quillory::decode::DecodeResult (*decode)(const std::string& stream);
};

quillory::decode::DecodeResult Star(const std::string& stream) {
  return quillory::decode::DecodeStarRaster(stream, 1624);
}
quillory::decode::DecodeResult Pcl(const std::string& stream) { return quillory::decode::DecodePcl(stream); }

TEST(CupsFilterChain, APdfPrintsTheDotsAnotherRasteriserGivesIt) {
  PrivateCups cups;
  ASSERT_TRUE(cups.ready()) << cups.error();
  DeviceRoot folder;
  const Chain chains[] = {
      // The receipt printer with dithered black from the rasteriser...
      {"drv-star-tsp", 204.30, 576.00, 203, "", Star},
      // ... and an office page of grey levels that the filter cuts at half.
      {"drv-pcl", 576.00, 748.80, 300, "ColorModel=Threshold", Pcl},
  };
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.driver);
    const std::string ppd = WriteDriverPpd(chain.driver, folder.path());
    const std::string pdf =
        MakePdf(TestDrawing(chain.widthPt, chain.heightPt), chain.widthPt, chain.heightPt, folder.path(), chain.driver);
    ASSERT_FALSE(ppd.empty());
    ASSERT_FALSE(pdf.empty());
    ProgramRun run = RunProgram("/usr/sbin/cupsfilter", {"-c", cups.filesConf(), "-e", "-p", ppd, "-m",
                                                          "printer/foo", "-o", chain.options, pdf});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("INFO: rastertoquillory"), std::string::npos) << "our filter ran: " << run.errors;
    quillory::decode::DecodeResult decoded = chain.decode(run.output);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_EQ(decoded.pages.size(), 1u);
    const quillory::decode::PageImage reference = RasterisePdf(pdf, chain.dpi);
    // Ghostscript paints every dot a shape touches, poppler the dots whose
    // centre it covers: an edge may lie up to two dots apart.
    const InkComparison c = CompareInk(decoded.pages[0], reference, 2);
    SCOPED_TRACE(::testing::Message() << c);
    EXPECT_GT(c.referenceBlack, 20000);
    EXPECT_LE(c.oursUnmatched, c.oursBlack / 200);
    EXPECT_LE(c.referenceUnmatched, c.referenceBlack / 200);
    EXPECT_NEAR(static_cast<double>(c.oursBlack), static_cast<double>(c.referenceBlack), c.referenceBlack * 0.05);
  }
}

} // namespace
