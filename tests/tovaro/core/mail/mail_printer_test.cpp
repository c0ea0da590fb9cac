// Printing a message: the report builder's calls for each fixture message,
// through the application's binding to a recording report builder, and the
// dialog's logic over real stores.
#include "mail_fixture.h"
#include "mail_test_main.h"
#include "platform/text.h"
#include "tests/support/test_support.h"
#include "tests/tovaro/shell/formwork_stub_library.h"
#include "tovaro/core/mail/body_lines.h"
#include "tovaro/core/mail/maildir_store.h"
#include "tovaro/core/mail/mail_printer.h"
#include "tovaro/core/mail/mail_session.h"
#include "tovaro/core/mail/mbox_store.h"

#include <gtest/gtest.h>

namespace quillory::tovaro::mail {
namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;

const auto* const kUtc = ::testing::AddGlobalTestEnvironment(new quillory::test::UtcDates);

std::string Cell(const std::string& text, int width) { return "cell " + text + "|" + std::to_string(width) + "|0|Times New Roman|10|00|0"; }
std::string Text(const std::string& text) { return "text " + text + "|0|Times New Roman|10|00"; }

Log HeaderRow(const std::string& label, const std::string& value) {
  return {"row", Cell(label, 20), Cell(value, 80), "end row"};
}

class MailPrinting : public ::testing::Test {
 protected:
  void SetUp() override { quillory::test::WriteFixtureMaildir(folder_.path() / "Maildir"); }
  MailMessage Read(const char* key) {
    MaildirStore store(folder_.path() / "Maildir");
    MailMessage message;
    MailError error;
    EXPECT_TRUE(store.ReadMessage(FolderKind::Inbox, key, &message, &error)) << error.detail;
    return message;
  }
  quillory::test::DeviceRoot root_;
  quillory::test::MessageBoxRecorder boxes_;
  quillory::test::TemporaryFolder folder_;
};

TEST_F(MailPrinting, TwoToAndOneCcGiveFiveHeaderRowsThenTheBody) {
  StubLibrary stub("formwork-recorder");
  EXPECT_EQ(PrintMailMessage(Read(quillory::test::kRecipientsKey)), 0);
  Log expected{"create", "begin Lettrin", "table 100|0"};
  for (const Log& row : {HeaderRow("Subject: ", "Meeting notes"), HeaderRow("Date: ", "12/16/24 19:05:00"),
                         HeaderRow("From: ", "dana.lee@example.com"), HeaderRow("To: ", "sam@example.com; kim@example.com"),
                         HeaderRow("Cc: ", "renee@example.fr")})
    expected.insert(expected.end(), row.begin(), row.end());
  // The body's final line feed adds an empty last line.
  for (const std::string& entry : {std::string("end table"), Text("Notes attached in the text below."), Text(""),
                                   std::string("end"), std::string("execute"), std::string("destroy")})
    expected.push_back(entry);
  EXPECT_EQ(stub.Log(), expected);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(MailPrinting, EveryFixtureMessagePrintsItsHeadersAndLines) {
  struct Case {
    const char* key;
    int headerRows;
    Log lines;
  };
  const Case cases[] = {
      // Without Cc: four rows. Carriage returns stay in their line.
      {quillory::test::kCrLfKey, 4, {"Hi\r", "Bye"}},
      {quillory::test::kAlternativeKey, 4,
       {"Hi Tomas,", "the figures for Q4 are in: revenue \u20AC 12\u00A0400, up 8 %.", "See you on Monday \u2013 Maren", ""}},
      {quillory::test::kHtmlOnlyKey, 4,
       {"Hallo Frau Sch\u00F6n,", "anbei die Rechnung f\u00FCr Dezember.", "Betrag: 1.250,00 \u20AC", "Position 1",
        "Position 2", "Mit freundlichen Gr\u00FC\u00DFen", "J\u00FCrgen & Team"}},
      {quillory::test::kLatin1Key, 4, {"Gr\u00FC\u00DFe aus K\u00F6ln, der Dom ist sch\u00F6n.", ""}},
      {quillory::test::kUtf8Key, 4,
       {"\u0412\u0430\u0448 \u0437\u0430\u043A\u0430\u0437 \u211642 \u043F\u043E\u0434\u0442\u0432\u0435\u0440\u0436\u0434\u0451\u043D.",
        "\u0414\u043E\u0441\u0442\u0430\u0432\u043A\u0430 \u2014 \u0437\u0430\u0432\u0442\u0440\u0430.", ""}},
      {quillory::test::kNoDateKey, 4, {"The nightly backup finished without errors.", ""}},
      {quillory::test::kAttachmentKey, 4, {"The scan is attached.", ""}},
      {quillory::test::kTruncatedKey, 4, {""}},
      {quillory::test::kRecipientsKey, 5, {"Notes attached in the text below.", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    StubLibrary stub("formwork-recorder");
    const MailMessage message = Read(c.key);
    EXPECT_EQ(PrintMailMessage(message), 0);
    const Log log = stub.Log();
    int rows = 0;
    Log lines;
    for (const std::string& entry : log) {
      if (entry == "row") ++rows;
      if (entry.rfind("text ", 0) == 0) lines.push_back(entry.substr(5, entry.size() - 5 - std::string("|0|Times New Roman|10|00").size()));
    }
    EXPECT_EQ(rows, c.headerRows);
    EXPECT_EQ(lines, c.lines);
    ASSERT_GE(log.size(), 10u);
    EXPECT_EQ(log[5], Cell(ToUtf8(message.subject), 80));
    EXPECT_EQ(log[9], Cell(ToUtf8(message.date), 80));
  }
}

TEST_F(MailPrinting, ResultsAreShownAndAReportThatCannotBeMadeStops) {
  {
    StubLibrary stub("formwork-recorder");
    stub.Reset(101);
    EXPECT_EQ(PrintMailMessage(u"s", u"d", u"f", u"t", u"", u"b"), 101);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Print is out of paper.");
    EXPECT_EQ(boxes_.boxes()[0].title, "Quillory");
  }
  boxes_.clear();
  {
    StubLibrary stub("formwork-no-create");
    EXPECT_EQ(PrintMailMessage(u"s", u"d", u"f", u"t", u"c", u"b"), -1);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Failed to initiate Print Job");
    for (const std::string& entry : stub.Log()) EXPECT_TRUE(entry.rfind("text", 0) != 0 && entry != "table 100|0") << entry;
  }
}

TEST(BodyLineSplitting, LineFeedsEndLinesAndNothingElseDoes) {
  struct Case {
    std::u16string body;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {{u"", {u""}},
                        {u"one", {u"one"}},
                        {u"Hi\r\nBye", {u"Hi\r", u"Bye"}},
                        {u"end\n", {u"end", u""}},
                        {u"\n\n", {u"", u"", u""}},
                        {u"a\rb", {u"a\rb"}}};
  for (const Case& c : cases) EXPECT_EQ(BodyLines(c.body), c.lines);
}

std::vector<std::string> Utf8(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(ToUtf8(t));
  return out;
}

TEST(MailDialogLogic, StoresFoldersAndMessagesInTheDialogsOrder) {
  quillory::test::TemporaryFolder folder;
  quillory::test::WriteFixtureMaildir(folder.path() / "Maildir");
  std::vector<std::unique_ptr<MailStore>> stores;
  stores.push_back(std::make_unique<MaildirStore>(folder.path() / "Maildir"));
  stores.push_back(std::make_unique<MboxStore>(quillory::test::FixtureMbox()));
  std::vector<std::string> shown;
  MailSession session(std::move(stores), [&](const std::u16string& text) { shown.push_back(ToUtf8(text)); });
  session.Start();
  EXPECT_TRUE(shown.empty());
  // Each store went to the top of the list, so the list is reversed and its
  // first entry, the mbox file, is open.
  EXPECT_EQ(Utf8(session.storeNames()),
            (std::vector<std::string>{quillory::test::FixtureMbox().string(), (folder.path() / "Maildir").string()}));
  EXPECT_EQ(session.storeIndex(), 0);
  EXPECT_EQ(Utf8(session.folderNames()), (std::vector<std::string>{"Inbox", "Drafts", "Outbox", "Sent Items", "Deleted"}));
  EXPECT_EQ(session.folderIndex(), 0);
  EXPECT_EQ(Utf8(session.messageSubjects()),
            (std::vector<std::string>{"Third", "Second, without a Date", "First in the box"}));
  EXPECT_EQ(session.messageIndex(), 0);
  EXPECT_TRUE(session.printEnabled());

  session.SelectFolder(1); // Drafts: the mbox file has none
  EXPECT_TRUE(session.messageSubjects().empty());
  EXPECT_FALSE(session.printEnabled());
  EXPECT_EQ(session.SelectedMessage(), std::nullopt);

  session.SelectStore(1);
  EXPECT_EQ(session.folderIndex(), 0);
  ASSERT_EQ(session.messageSubjects().size(), 9u);
  EXPECT_EQ(ToUtf8(session.messageSubjects().front()), "Two lines");
  EXPECT_EQ(ToUtf8(session.messageSubjects().back()), "Quarterly figures");
  session.SelectMessage(3); // newest first: 9, 8, 7, 6
  const auto message = session.SelectedMessage();
  ASSERT_TRUE(message);
  EXPECT_EQ(ToUtf8(message->subject), "Meeting notes");
  EXPECT_EQ(ToUtf8(message->cc), "renee@example.fr");
  session.SelectFolder(3);
  EXPECT_EQ(Utf8(session.messageSubjects()), (std::vector<std::string>{"Sent: photos"}));
  EXPECT_TRUE(shown.empty());
}

TEST(MailDialogLogic, FailuresAreShownAndLeaveTheListsEmpty) {
  quillory::test::TemporaryFolder folder;
  std::vector<std::unique_ptr<MailStore>> stores;
  stores.push_back(std::make_unique<MaildirStore>(folder.path() / "gone"));
  std::vector<std::string> shown;
  MailSession session(std::move(stores), [&](const std::u16string& text) { shown.push_back(ToUtf8(text)); });
  session.Start();
  EXPECT_EQ(shown, (std::vector<std::string>{"Unspecified error opening message store.\n\n" +
                                             (folder.path() / "gone").string() + ": No such file or directory"}));
  EXPECT_TRUE(session.folderNames().empty());
  EXPECT_FALSE(session.printEnabled());

  shown.clear();
  MailSession none({}, [&](const std::u16string& text) { shown.push_back(ToUtf8(text)); });
  none.Start();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Default message store not found.\n\n", 0), 0u) << shown[0];
  EXPECT_TRUE(none.storeNames().empty());
}

} // namespace
} // namespace quillory::tovaro::mail
