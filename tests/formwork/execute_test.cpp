// FormworkExecute and FormworkGetPageExtent. This program defines its own
// VellumPrintHTMLEx, which the builder library binds to in place of the
// renderer's (the program's exported symbols come first), so what the
// builder hands the renderer can be seen exactly.
#include "pressmark/pressmark.h"
#include "platform/export.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/owned_handles.h"
#include "platform/text.h"
#include "tests/formwork/formwork_fixture.h"

#include <cstdint>

using namespace quillory::test;

namespace {

// One recorded call of the renderer. Both strings are kept as UTF-8 so that they compare directly
// with narrow literals and with path().string().
struct RendererCall {
  std::string path;
  std::string options;
  bool fileExisted = false;
};
std::vector<RendererCall> g_calls;
int g_result = 0;

} // namespace

QY_EXPORT int VellumPrintHTMLEx(const WCHAR* path, const WCHAR* options) {
  RendererCall call{quillory::ToUtf8(quillory::WideView(path)), quillory::ToUtf8(quillory::WideView(options))};
  // Looked up during the call, because FormworkExecute deletes an unnamed report's file before it
  // returns; a check made afterwards would find nothing.
  call.fileExisted = std::filesystem::exists(call.path);
  g_calls.push_back(call);
  return g_result;
}

namespace {

class Execute : public FormworkTest {
protected:
  // The record and the result are globals, as the renderer function has no object to keep them in,
  // so they outlast a test and are reset here.
  void SetUp() override {
    g_calls.clear();
    g_result = 0;
  }
};

// The table fixes how the two options combine. A count above 1 is written and silences the prompt
// (3 with the prompt gives just NUMCOPIES=3); a count of 1 leaves the prompt standing; -4 is
// dropped as if it had not been set.
TEST_F(Execute, HandsTheFileAndTheCopiesToTheRendererAndReturnsItsResult) {
  struct Case {
    int copies; // 0: not set
    bool prompt;
    const char* options;
  } cases[] = {
      {0, false, ""},
      {1, true, "<PROMPTNUMCOPIES=TRUE>"},
      {3, true, "<NUMCOPIES=3>"},
      {2, false, "<NUMCOPIES=2>"},
      {-4, false, ""},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    // A value other than 0, so that the check below can tell the renderer's result from a plain
    // success.
    g_result = 101;
    Report report(FormworkCreate());
    // The count travels in the pointer argument itself, not behind it. Going through intptr_t
    // keeps the sign of -4.
    if (c.copies) FormworkSetOption(report.get(), FORMWORK_OPTION_COPIES, reinterpret_cast<const void*>(intptr_t{c.copies}));
    if (c.prompt) FormworkSetOption(report.get(), FORMWORK_OPTION_ASK_COPIES, nullptr);
    FormworkBegin(report.get(), nullptr);
    FormworkAddText(report.get(), u"x", 0, nullptr, 0, 0, 0);
    FormworkEnd(report.get());
    EXPECT_EQ(FormworkExecute(report.get()), 101);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].options, c.options) << c.copies;
    EXPECT_EQ(g_calls[0].path, (root_.path() / "My Documents" / "QYReport.htm").string());
    EXPECT_TRUE(g_calls[0].fileExisted);
  }
}

TEST_F(Execute, DeletesTheReportsFilesAfterPrintingUnlessTheReportIsNamed) {
  quillory::OwnedBitmap bitmap(qyCreateBitmap(4, 4, 1, 1));
  for (bool named : {false, true}) {
    Report report(FormworkCreate());
    if (named) FormworkSetOption(report.get(), FORMWORK_OPTION_NAME, u"Orders");
    FormworkBegin(report.get(), nullptr);
    FormworkAddBitmap(report.get(), bitmap.get(), -1, -1, 0);
    FormworkAddBitmap(report.get(), bitmap.get(), -1, -1, 0);
    FormworkEnd(report.get());
    const std::string base = named ? "Orders" : "QYReport";
    ASSERT_TRUE(InDocuments(base + ".htm"));
    // The files must be there before FormworkExecute runs, or their absence afterwards would prove
    // nothing. Two bitmaps give the numbers 0 and 1, so the cleanup has to cover more than the
    // first.
    ASSERT_TRUE(InDocuments("QYTempImage" + base + "1.bmp"));
    g_result = 0;
    EXPECT_EQ(FormworkExecute(report.get()), 0);
    EXPECT_EQ(InDocuments(base + ".htm"), named);
    EXPECT_EQ(InDocuments("QYTempImage" + base + "0.bmp"), named);
    EXPECT_EQ(InDocuments("QYTempImage" + base + "1.bmp"), named);
  }
  // The named report runs second, so the last recorded call is the one for Orders.htm.
  EXPECT_EQ(g_calls.back().path, (root_.path() / "My Documents" / "Orders.htm").string());
}

TEST_F(Execute, PageExtentOfTheConfiguredPrinter) {
  MessageBoxRecorder boxes;
  // Starting from -1 shows that a failed call still writes both sizes as 0.
  int width = -1, height = -1;
  EXPECT_EQ(FormworkGetPageExtent(&width, &height), PRN_ERR_LOAD_DRIVER); // nothing configured
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_FALSE(boxes.boxes().empty());

  WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 4, .paper = u"Letter (8.5 x 11)"});
  EXPECT_EQ(FormworkGetPageExtent(&width, &height), 0);
  EXPECT_EQ(width, 2400);  // 8 x 10.4 inches at 300 dpi inside the printer's margins
  EXPECT_EQ(height, 3120);
  // A second configuration in the same test: the extent has to follow the current settings, not
  // those of the previous call.
  WriteTestConfig({.driver = u"drv-lineprinter.dll", .portType = 4, .paper = u"3.5 x 8"});
  EXPECT_EQ(FormworkGetPageExtent(&width, &height), 0);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 2400);
}

} // namespace
