// The O'Neil 8i's status query: what each answer of the printer gives, over
// TCP and over a serial line, and a printer that does not answer.
#include "tests/drivers/drv-oneil-8i/oneil_8i_fixture.h"

#include "platform/settings.h"

namespace quillory::test {
namespace {

// Outside the 0 to 6 that the cases expect as a status, so a variable still holding it shows that
// a failed query left the caller's value alone.
constexpr int kUntouched = -7;

// One job serves all seven cases; the simulator's answer is switched between the queries.
TEST_F(Oneil8iTest, EachAnswerOfThePrinterGivesItsStatus) {
  const struct {
    sim::Oneil8iStatus reply;
    int result;
    int status;
  } cases[] = {
      {sim::Oneil8iStatus::Ready, PRN_OK, 0},
      {sim::Oneil8iStatus::PaperOut, PRN_OK, 2},
      {sim::Oneil8iStatus::PaperJam, PRN_OK, 3},
      {sim::Oneil8iStatus::TimedOut, PRN_OK, 5},
      {sim::Oneil8iStatus::Cancelled, PRN_OK, 6},
      // An answer that is not a status reply is not taken for "ready".
      {sim::Oneil8iStatus::Garbage, PRN_ERR_DEVICE, kUntouched},
      {sim::Oneil8iStatus::Silent, PRN_ERR_NO_REPLY, kUntouched},
  };
  auto& printer = StartPrinter();
  PrnJob job = Open();
  // The open sequence must be in before `before` is first taken, or its late bytes would be
  // counted as part of the first query.
  printer.WaitForBytes(kOpenBytes.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(sim::Oneil8iStatusName(c.reply));
    printer.SetStatus(c.reply);
    const size_t before = printer.received().size();
    int status = kUntouched;
    EXPECT_EQ(PrnGetPrinterStatus(job, &status), c.result);
    EXPECT_EQ(status, c.status);
    // ESC and the five characters of {ST?} make the six bytes.
    EXPECT_EQ(After(before, before + 6), "\x1B{ST?}");
  }
  // One query for each call, so neither garbage nor silence makes the driver ask again.
  EXPECT_EQ(printer.statusQueries(), static_cast<int>(std::size(cases)));
}

TEST_F(Oneil8iTest, StatusRepliesAreReadByTheirKeys) {
  const struct {
    const char* reply;
    int result;
    int status;
  } cases[] = {
      {"{ST!P:Y;J:N;S:T}", PRN_OK, 5},
      {"{ST!P:N;J:J;S:K}", PRN_OK, 2}, // out of paper comes first
      {"{ST!J:J;S:K}", PRN_OK, 3},
      {"junk{ST!S:K}", PRN_OK, 6},
      {"{ST!}", PRN_OK, 0},
      {"{ST!S:", PRN_OK, 0},
      {"P:N;J:J", PRN_ERR_DEVICE, kUntouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    const std::string reply = c.reply;
    // The wake-up and reset bytes match nothing and get an empty answer; the canned reply goes out
    // once a chunk holds the whole query.
    TcpCapture printer([&](const std::string& chunk) { return chunk.find("{ST?}") != std::string::npos ? reply : ""; });
    WriteLoopbackConfig(u"drv-oneil-8i.dll", printer.port());
    PrnJob job = Open();
    int status = kUntouched;
    EXPECT_EQ(PrnGetPrinterStatus(job, &status), c.result);
    EXPECT_EQ(status, c.status);
    // Close also sets job_ back to null. Without that, the next Open would pass in a live handle
    // and get PRN_ERR_ALREADY_OPEN.
    Close();
  }
}

TEST_F(Oneil8iTest, StatusOverASerialLine) {
  printer_ = std::make_unique<sim::Oneil8iSimulator>(sim::Oneil8iStatus::PaperJam);
  ASSERT_TRUE(printer_->StartPseudoTerminal());
  // Ties the name COM2 to the simulator's pseudo-terminal, which has to be done before the job
  // opens that port.
  ASSERT_EQ(qySetPlatformSetting("ports", "COM2", printer_->devicePath().c_str()), 0);
  WriteTestConfig({.driver = u"drv-oneil-8i.dll", .portType = 1, .portName = u"COM2"});
  PrnJob job = Open();
  int status = kUntouched;
  EXPECT_EQ(PrnGetPrinterStatus(job, &status), PRN_OK);
  EXPECT_EQ(status, 3);
  printer_->SetStatus(sim::Oneil8iStatus::Silent);
  EXPECT_EQ(PrnGetPrinterStatus(job, &status), PRN_ERR_NO_REPLY);
  EXPECT_EQ(Close(), PRN_OK);
  // Fourteen bytes follow the open sequence: two queries of six and the two-byte reset. The
  // unanswered query still appears in the stream.
  printer_->WaitForBytes(kOpenBytes.size() + 14);
  EXPECT_EQ(printer_->received(), kOpenBytes + "\x1B{ST?}\x1B{ST?}" + kCloseBytes);
}

} // namespace
} // namespace quillory::test
