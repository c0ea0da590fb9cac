// What drv-mw140 makes of the printer's status blocks, against the simulated
// printer: at open, before a page (nothing is sent and the drawing is kept)
// and after it (the sheet was printed; its status is the page's result).
#include "tests/drivers/drv-mw140/mw140_fixture.h"

using namespace quillory;
using namespace quillory::test;
using sim::BrotherState;
using sim::StatusBlocks;

namespace {

struct StatusCase {
  const char* name;
  StatusBlocks blocks;
  int expected;
};

// Ready blocks are passed over; silence is a ready printer.
const StatusCase kStates[] = {
    {"ready", {BrotherState::Ready}, PRN_OK},
    {"silent", {}, PRN_OK},
    {"paper out", {BrotherState::PaperOut}, PRN_STATUS_PAPER_OUT},
    {"jam", {BrotherState::Jam}, PRN_STATUS_PAPER_JAM},
    {"fault", {BrotherState::Fault}, PRN_STATUS_TIMEOUT},
    {"several ready blocks, then a jam",
     {BrotherState::Ready, BrotherState::Ready, BrotherState::Ready, BrotherState::Jam},
     PRN_STATUS_PAPER_JAM},
    {"ready, then out of paper", {BrotherState::Ready, BrotherState::PaperOut}, PRN_STATUS_PAPER_OUT},
};

class Mw140Status : public ::testing::Test {
protected:
  DeviceRoot root_;
  MessageBoxRecorder boxes_;
};

TEST_F(Mw140Status, AtOpenTheStatusIsTheResultAndTheJobIsStillHandedBack) {
  for (const StatusCase& c : kStates) {
    SCOPED_TRACE(c.name);
    sim::BrotherOptions options;
    options.atStart = c.blocks;
    sim::BrotherSimulator printer(options);
    ASSERT_TRUE(printer.StartTcp());
    WriteLoopbackConfig(u"drv-mw140", printer.port(), u"A7 (74mm x 105mm)");
    PrnJob job = nullptr;
    EXPECT_EQ(PrnOpenByConfig(&job), c.expected);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(PrnClose(job), PRN_OK);
    EXPECT_EQ(printer.initialisations(), 1);
  }
}

TEST_F(Mw140Status, BeforeAPageAnErrorKeepsThePageUnsentOnTheCanvas) {
  for (const StatusCase& c : kStates) {
    SCOPED_TRACE(c.name);
    sim::BrotherSimulator printer;
    ASSERT_TRUE(printer.StartTcp());
    SheetFeedWait feed(&printer);
    WriteLoopbackConfig(u"drv-mw140", printer.port(), u"A7 (74mm x 105mm)");
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
    PrnDrawRectangleFrame(job, 10, 10, 200, 50);
    const std::string sentAtOpen = printer.received();
    // The printer's state changes while the page is drawn.
    ASSERT_TRUE(c.blocks.empty() || printer.SendStatus(c.blocks));
    EXPECT_EQ(PrnNewPage(job), c.expected);
    if (c.expected != PRN_OK) {
      EXPECT_EQ(printer.received(), sentAtOpen);
      EXPECT_FALSE(CanvasIsWhite(job));
      EXPECT_TRUE(feed.waits().empty());
      // Once the printer is ready again, the same page goes out.
      EXPECT_EQ(PrnNewPage(job), PRN_OK);
    }
    ASSERT_TRUE(printer.WaitForSheets(1));
    EXPECT_FALSE(printer.sheets()[0].IsBlank());
    EXPECT_TRUE(CanvasIsWhite(job));
    EXPECT_EQ(PrnClose(job), PRN_OK);
    EXPECT_EQ(printer.sheets().size(), 1u);
  }
}

TEST_F(Mw140Status, AfterAPageTheStatusIsThePagesResult) {
  for (const StatusCase& c : kStates) {
    SCOPED_TRACE(c.name);
    sim::BrotherOptions options;
    options.afterSheetNumber[2] = c.blocks;
    sim::BrotherSimulator printer(options);
    ASSERT_TRUE(printer.StartTcp());
    SheetFeedWait feed(&printer);
    WriteLoopbackConfig(u"drv-mw140", printer.port(), u"A7 (74mm x 105mm)");
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
    EXPECT_EQ(PrnNewPage(job), PRN_OK); // sheet 1, the printer ready after it
    PrnDrawLine(job, 0, 0, 816, 1160);
    EXPECT_EQ(PrnNewPage(job), c.expected);
    ASSERT_TRUE(printer.WaitForSheets(2));
    EXPECT_FALSE(printer.sheets()[1].IsBlank()); // printed all the same
    EXPECT_EQ(feed.waits().size(), 2u * kWaitsPerSheet);
    EXPECT_EQ(PrnClose(job), PRN_OK);
  }
}

} // namespace
