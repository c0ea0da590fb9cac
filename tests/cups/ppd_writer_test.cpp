// PPDs written from a driver's description: what CUPS's own checker says of
// them, and what the filter reads back from them for a job.
#include "cups/ppd_writer.h"
#include "cups/queue_choices.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace quillory::cups;
using quillory::test::DeviceRoot;

namespace {

// A driver whose papers and margins each bring out one case of the writer. The tests below depend
// on the order: the first paper and the first margin become the defaults, and the second paper is
// the one that gets a suffix.
PpdDriver SampleDriver() {
  PpdDriver d;
  d.library = "drv-sample";
  // Quotes delimit strings in a PPD, so this name tests how the writer carries them.
  d.printerName = "Sample ( Roll ) \"Printer\"";
  d.version = "1.0";
  d.papers = {{"80mm x Cont. Feed", 576, 1624, 203},
              {"80mm x Cont Feed", 576, 800, 203},     // the same keyword as the first: gets "_2"
              {"A4 (210mm x 297mm)", 2272, 3232, 300}, // a resolution of its own
              {"Wide \"Quoted\"", 100, 100, 203},      // cannot be carried
              {"Label: 2/3 in", 400, 200, 203},        // ':' and '/' escaped in the translation
              {"Empty", 0, 100, 203}};
  // "1 in" is not a plain number and is left out with a warning.
  d.margins = {"0", "0.25", "1 in"};
  return d;
}

std::string SavePpd(const DeviceRoot& root, const std::string& text) {
  // The file name is fixed, so a second call with the same root replaces the first PPD.
  root.WriteFile("sample.ppd", text);
  return root.File("sample.ppd").string();
}

TEST(PpdWriter, PapersGetKeywordsOfTheirOwnAndUnusableOnesAreLeftOutWithWarnings) {
  std::vector<std::string> warnings;
  std::vector<PpdPageSize> sizes = PpdPageSizes(SampleDriver(), &warnings);
  std::vector<std::string> keywords;
  for (const auto& s : sizes) keywords.push_back(s.keyword);
  // Each run of characters other than letters and digits becomes one underscore, and none is left
  // at the end: "Cont. Feed" gives Cont_Feed, and "297mm)" ends in 297mm.
  EXPECT_EQ(keywords,
            (std::vector<std::string>{"80mm_x_Cont_Feed", "80mm_x_Cont_Feed_2", "A4_210mm_x_297mm", "Label_2_3_in"}));
  // Six papers give four keywords and two warnings, which come in the order of the papers.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("Wide"), std::string::npos);
  EXPECT_NE(warnings[1].find("gives no page"), std::string::npos);
  // Cleared so that the count below covers the margins alone.
  warnings.clear();
  EXPECT_EQ(PpdMargins(SampleDriver(), &warnings), (std::vector<std::string>{"0", "0.25"}));
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(PpdWriter, PointsGiveTheDotsBackAtTheResolution) {
  // Points are dots * 72 / dpi with two decimals: 576 * 72 / 203 is 204.296, written as 204.30.
  EXPECT_EQ(DotsToPoints(576, 203), "204.30");
  EXPECT_EQ(DotsToPoints(1624, 203), "576.00");
  EXPECT_EQ(DotsToPoints(2400, 300), "576.00");
  EXPECT_EQ(DotsToPoints(384, 203), "136.20");
  // A resolution of 0 gives "0" instead of a division by zero.
  EXPECT_EQ(DotsToPoints(5, 0), "0");
}

TEST(PpdWriter, CupsCheckerPassesThePpd) {
  DeviceRoot root;
  std::vector<std::string> warnings;
  const std::string path = SavePpd(root, WritePpd(SampleDriver(), &warnings));
  // The filter is checked where it is installed, which a test cannot be.
  quillory::test::ProgramRun check = quillory::test::RunProgram("/usr/bin/cupstestppd", {"-I", "filters", path});
  EXPECT_EQ(check.status, 0) << check.output << check.errors;
  EXPECT_NE(check.output.find("PASS"), std::string::npos) << check.output;
}

TEST(PpdWriter, TheFilterReadsTheDriverPaperAndMarginOfAJobBack) {
  DeviceRoot root;
  // The warnings may be left out by passing a null pointer.
  const std::string path = SavePpd(root, WritePpd(SampleDriver(), nullptr));
  struct Case {
    const char* options;
    const char* paper;
    const char* margin;
  };
  // The options are written as a job carries them. PageSize and media both choose a paper by its
  // keyword, and what comes back is the driver's own name for it.
  const Case cases[] = {
      {"", "80mm x Cont. Feed", "0"}, // the defaults
      {"PageSize=A4_210mm_x_297mm QuilloryMargin=0.25", "A4 (210mm x 297mm)", "0.25"},
      {"media=Label_2_3_in", "Label: 2/3 in", "0"},
      {"media=Upper,Label_2_3_in", "Label: 2/3 in", "0"},                  // the first of the list that is a paper
      {"PageSize=NoSuchPaper QuilloryMargin=7", "80mm x Cont. Feed", "0"}, // unknown choices change nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // New for each row, so that a paper or margin from the row before cannot pass for a default.
    QueueChoices choices;
    std::string error;
    ASSERT_TRUE(ReadQueueChoices(path, c.options, &choices, &error)) << error;
    EXPECT_EQ(choices.driver, "drv-sample");
    EXPECT_EQ(choices.paper, c.paper);
    EXPECT_EQ(choices.margin, c.margin);
  }
}

TEST(PpdWriter, APpdThatIsNotOursOrIsBrokenIsReportedWithItsName) {
  DeviceRoot root;
  // This one begins like a real PPD but has no QuilloryDriver entry, so it fails later than the
  // broken file, which cannot be read as a PPD at all.
  root.WriteFile("foreign.ppd", "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*ModelName: \"Other\"\n");
  root.WriteFile("broken.ppd", "this is no PPD\n");
  QueueChoices choices;
  std::string error;
  EXPECT_FALSE(ReadQueueChoices(root.File("foreign.ppd").string(), "", &choices, &error));
  EXPECT_NE(error.find("names no Quillory driver"), std::string::npos) << error;
  EXPECT_FALSE(ReadQueueChoices(root.File("broken.ppd").string(), "", &choices, &error));
  // The error string is reused, so each search includes the name of its own file, which an older
  // message does not contain.
  EXPECT_NE(error.find("broken.ppd cannot be read"), std::string::npos) << error;
  EXPECT_FALSE(ReadQueueChoices(root.File("missing.ppd").string(), "", &choices, &error));
  EXPECT_NE(error.find("missing.ppd"), std::string::npos) << error;
}

TEST(PpdWriter, ADriverWithoutAUsablePaperGivesNoPpd) {
  PpdDriver d = SampleDriver();
  // The quotes make the only paper unusable. With no page size left to offer, the writer returns
  // an empty text.
  d.papers = {{"Bad \"name\"", 10, 10, 203}};
  EXPECT_EQ(WritePpd(d, nullptr), "");
}

} // namespace
