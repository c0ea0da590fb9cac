// `quillory mail` as a user runs it: the messages of a Maildir, an mbox file
// and a real Dovecot account listed, and one of each printed on the default
// PCL file printer and read back from the stream.
#include "tests/support/test_support.h"
#include "tests/tools/quillory/quillory_program.h"
#include "tests/tovaro/core/mail/dovecot_server.h"
#include "tests/tovaro/core/mail/mail_fixture.h"
#include "tools/decoders/pcl_decoder.h"

#include <sstream>

using namespace quillory::test;

namespace {

std::vector<std::vector<std::string>> Rows(const std::string& listing) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// The bands of printed rows: one per line of text.
int InkBands(const quillory::decode::PageImage& page, int fromX = 0, int toX = -1) {
  if (toX < 0) toX = page.width;
  int bands = 0;
  bool inInk = false;
  for (int y = 0; y < page.height; ++y) {
    bool ink = false;
    for (int x = fromX; x < toX && !ink; ++x) ink = page.Dot(x, y);
    if (ink && !inInk) ++bands;
    inInk = ink;
  }
  return bands;
}

class MailCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFixtureMaildir(mail_.path() / "Maildir");
    // Dates in UTC and the C locale, so the listing's dates are known.
    ::setenv("TZ", "UTC", 1);
    ::setenv("LC_ALL", "C", 1);
  }
  void Stores(const std::string& lines) { root_.WriteFile("platform.ini", "[mail]\n" + lines); }
  DeviceRoot root_;
  TemporaryFolder mail_;
};

TEST_F(MailCommandLine, ListsAMaildirAndAnMboxNewestFirstAndPrintsAMessage) {
  Stores("store1=" + (mail_.path() / "Maildir").string() + "\nstore2=" + FixtureMbox().string() + "\n");
  const ProgramRun list = Quillory({"mail", "list"});
  ASSERT_EQ(list.status, 0) << list.all();
  const auto rows = Rows(list.output);
  ASSERT_EQ(rows.size(), 15u) << list.output;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1:inbox:1734000009.M9P109.fixture", "Inbox", "12/19/24 12:00:00", "Two lines"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"1:inbox:1734000006.M6P106.fixture", "Inbox", "12/16/24 19:05:00", "Meeting notes"}));
  EXPECT_EQ(rows[6][3], "Gr\u00FC\u00DFe aus K\u00F6ln");
  // Folders in the list's order: Inbox, Drafts, Outbox (none), Sent Items, Deleted.
  EXPECT_EQ(rows[9][1], "Drafts");
  EXPECT_EQ(rows[10][1], "Sent Items");
  EXPECT_EQ(rows[11][1], "Deleted");
  EXPECT_EQ(rows[12], (std::vector<std::string>{"2:inbox:3", "Inbox", "12/14/24 10:00:00", "Third"}));

  const ProgramRun sent = Quillory({"mail", "list", "--store", "1", "--folder", "Sent Items"});
  EXPECT_EQ(sent.output, "1:sent:1734000200.M11P111.fixture\tSent Items\t12/17/24 12:00:00\tSent: photos\n") << sent.all();

  const ProgramRun print = Quillory({"mail", "print", "1:inbox:1734000006.M6P106.fixture"});
  ASSERT_EQ(print.status, 0) << print.all();
  EXPECT_NE(print.output.find("Printed to"), std::string::npos) << print.all();
  const auto decoded = quillory::decode::DecodePcl(root_.ReadFile("Testout.txt"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ASSERT_EQ(decoded.pages.size(), 1u);
  const auto& page = decoded.pages[0];
  // Five header rows (Cc among them) and one line of body text, each label
  // in the first fifth of the page with its value right of it.
  EXPECT_EQ(InkBands(page), 6);
  EXPECT_EQ(InkBands(page, 0, page.width / 5 - 10), 6);

  const ProgramRun crlf = Quillory({"mail", "print", "1:inbox:" + std::string(kCrLfKey)});
  ASSERT_EQ(crlf.status, 0) << crlf.all();
  const auto twoLines = quillory::decode::DecodePcl(root_.ReadFile("Testout.txt"));
  ASSERT_TRUE(twoLines.ok()) << twoLines.error;
  EXPECT_EQ(InkBands(twoLines.pages.at(0)), 4 + 2); // no Cc row; "Hi" and "Bye"
}

TEST_F(MailCommandLine, SaysWhatIsWrongWithAStoreOrAnId) {
  Stores("store1=" + (mail_.path() / "nowhere").string() + "\nstore2=imap://ann:secret@127.0.0.1\n");
  const ProgramRun list = Quillory({"mail", "list"});
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.errors.find("Unspecified error opening message store. " + (mail_.path() / "nowhere").string() +
                             ": No such file or directory"),
            std::string::npos)
      << list.all();
  EXPECT_NE(list.errors.find("carries a password"), std::string::npos) << list.all();
  EXPECT_EQ(list.all().find("secret"), std::string::npos) << "the password was shown: " << list.all();

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"mail", "print", "nonsense"}, 2, "is not a message id"},
      {{"mail", "print", "9:inbox:1"}, 1, "there is no store 9"},
      {{"mail", "print", "1:inbox:1"}, 1, "No such file"},
      {{"mail", "list", "--store", "3"}, 2, "--store takes a number from 1 to 2"},
      {{"mail", "list", "--folder", "Spam"}, 2, "no folder \"Spam\""},
      {{"mail", "frobnicate"}, 2, "no mail command"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Quillory(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.all();
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.args.back() << ": " << run.all();
  }
  root_.WriteFile("platform.ini", "[mail]\n");
  const ProgramRun none = Quillory({"mail", "list"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.errors.find("Default message store not found."), std::string::npos) << none.all();
}

TEST_F(MailCommandLine, ListsAndPrintsFromADovecotAccount) {
  DovecotServer server;
  ASSERT_TRUE(server.started()) << server.failure();
  Stores("store1=" + server.url() + "\nstore1.passwordfile=" + server.passwordFile().string() + "\ntimeout=10\n");
  const ProgramRun list = Quillory({"mail", "list", "--folder", "inbox"});
  ASSERT_EQ(list.status, 0) << list.all();
  const auto rows = Rows(list.output);
  ASSERT_EQ(rows.size(), 9u) << list.output;
  EXPECT_EQ(rows[0][3], "Two lines");
  EXPECT_EQ(rows[8][3], "Quarterly figures");
  std::string meeting;
  for (const auto& row : rows)
    if (row[3] == "Meeting notes") meeting = row[0];
  ASSERT_FALSE(meeting.empty());
  const ProgramRun print = Quillory({"mail", "print", meeting});
  ASSERT_EQ(print.status, 0) << print.all();
  const auto decoded = quillory::decode::DecodePcl(root_.ReadFile("Testout.txt"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(InkBands(decoded.pages.at(0)), 6);

  // The special-use folders.
  const ProgramRun trash = Quillory({"mail", "list", "--folder", "deleted"});
  EXPECT_EQ(Rows(trash.output).at(0).at(3), "Deleted: you won") << trash.all();

  Stores("store1=" + server.url() + "\nstore1.passwordfile=" + server.wrongPasswordFile().string() + "\n");
  const ProgramRun refused = Quillory({"mail", "list"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("Access to message stores denied. " + server.url() + ": the server refused the login of ann"),
            std::string::npos)
      << refused.all();
}

} // namespace
