// The PPD of every driver here, as `quillory cups-ppd` writes it: CUPS's
// checker passes it, its paper sizes give back the driver's own pages at the
// driver's resolution, and drivers that cannot print CUPS pages get none.
#include "printer_setup/driver_catalog.h"
#include "tests/cups/cups_test_support.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // libcups's PPD interface reads the file

using namespace quillory::test;

namespace {

// A page in dots, with one resolution that holds for both directions.
struct Page {
  int width;
  int height;
  int dpi;
};

// Pages the drivers' own descriptions fix, for the drivers that have them.
const std::map<std::pair<std::string, std::string>, Page> kKnownPages = {
    {{"drv-pcl", "Letter (8.5 x 11)"}, {2400, 3120, 300}},
    {{"drv-pcl", "A4 (210mm x 297mm)"}, {2304, 3320, 300}},
    {{"drv-pcl", "Legal (8.5 x 14)"}, {2400, 4016, 300}},
    {{"drv-star-tsp", "80mm x Cont. Feed"}, {576, 1624, 203}},
    {{"drv-star-tsp", "58mm x Cont. Feed"}, {384, 1624, 203}},
    {{"drv-panasonic-raster", "Roll"}, {384, 1624, 203}},
};

TEST(DriverPpd, EveryDriverThatPrintsBitmapsGetsAPpdCupsAccepts) {
  DeviceRoot folder;
  const std::vector<quillory::setup::DriverDescription> drivers = quillory::setup::ListDrivers();
  ASSERT_FALSE(drivers.empty());
  // Drivers without a PPD are skipped in the loop, so these two counts are checked at the end;
  // otherwise a run that skipped too much would still pass.
  int withPpd = 0;
  size_t known = 0;
  for (const auto& driver : drivers) {
    SCOPED_TRACE(driver.library);
    const std::string path = folder.File(driver.library + ".ppd").string();
    ProgramRun made = RunProgram(QuilloryProgram(), {"cups-ppd", driver.library, "-o", path});
    // This driver must be refused, and with this message. Another driver may be refused for the
    // same reason, but a failure with any other message stops the test at the status check below.
    if (driver.library == "drv-lineprinter") {
      // A text printer: it cannot print the bitmaps CUPS pages become.
      EXPECT_EQ(made.status, 1);
      EXPECT_NE(made.errors.find("drv-lineprinter cannot print bitmaps"), std::string::npos) << made.errors;
      continue;
    }
    if (made.status != 0 && made.errors.find("cannot print bitmaps") != std::string::npos) continue;
    ASSERT_EQ(made.status, 0) << made.errors;
    ++withPpd;
    ProgramRun check = RunProgram("/usr/bin/cupstestppd", {"-I", "filters", path});
    EXPECT_EQ(check.status, 0) << check.output;

    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    ASSERT_NE(ppd, nullptr);
    // A null spec matches the attribute whatever its option keyword is.
    ppd_attr_t* named = ppdFindAttr(ppd, "QuilloryDriver", nullptr);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->value, driver.library.c_str());
    ppd_option_t* sizes = ppdFindOption(ppd, "PageSize");
    ASSERT_NE(sizes, nullptr);
    // Choices and papers are paired by index below, so their numbers have to agree.
    EXPECT_EQ(static_cast<size_t>(sizes->num_choices), driver.papers.size()) << "every paper is offered";
    for (int i = 0; i < sizes->num_choices; ++i) {
      const char* keyword = sizes->choices[i].choice;
      // The PageSize keyword is the key to QuilloryPaper, whose value is the driver's own paper
      // name with its spaces and brackets. That is how a choice made in CUPS leads back to the
      // driver's paper.
      ppd_attr_t* paper = ppdFindAttr(ppd, "QuilloryPaper", keyword);
      ASSERT_NE(paper, nullptr) << keyword;
      EXPECT_EQ(paper->value, driver.papers[static_cast<size_t>(i)]) << "in the driver's order";
      EXPECT_STREQ(sizes->choices[i].text, paper->value);
      auto page = kKnownPages.find({driver.library, paper->value});
      // For the other papers only the name and the order are checked.
      if (page == kKnownPages.end()) continue;
      ++known;
      ppd_size_t* size = ppdPageSize(ppd, keyword);
      ASSERT_NE(size, nullptr);
      const Page& want = page->second;
      // PPD sizes are in points, 72 to the inch. 576 dots at 203 dpi are 204.30 points, and 204.30
      // * 203 / 72 gives 576.01, so rounding removes the error of the two decimals.
      EXPECT_EQ(std::lround(size->width * want.dpi / 72.0), want.width) << paper->value;
      EXPECT_EQ(std::lround(size->length * want.dpi / 72.0), want.height) << paper->value;
      // A choice may have no code; the empty string then fails the search instead of a null
      // pointer being read.
      const std::string code = sizes->choices[i].code ? sizes->choices[i].code : "";
      EXPECT_NE(code.find("/HWResolution[" + std::to_string(want.dpi) + " " + std::to_string(want.dpi) + "]"),
                std::string::npos)
          << code;
    }
    ppdClose(ppd);
  }
  EXPECT_GE(withPpd, 3);
  // A paper that was renamed or dropped would never be looked up, and only this count shows it.
  EXPECT_EQ(known, kKnownPages.size()) << "every driver with known pages was found";
}

} // namespace
