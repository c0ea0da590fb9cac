// The IMAP store against a real Dovecot on loopback, and against a server
// that never answers; the protocol pieces against hostile bytes.
#include "dovecot_server.h"
#include "mail_test_main.h"
#include "platform/text.h"
#include "tests/support/test_support.h"
#include "tovaro/core/mail/imap_protocol.h"
#include "tovaro/core/mail/imap_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace quillory::tovaro::mail {
namespace {

namespace fs = std::filesystem;
using quillory::test::DovecotServer;

const auto* const kUtc = ::testing::AddGlobalTestEnvironment(new quillory::test::UtcDates);

std::vector<std::string> Subjects(const std::vector<MessageEntry>& entries) {
  std::vector<std::string> subjects;
  for (const auto& e : entries) subjects.push_back(ToUtf8(e.subject));
  return subjects;
}

ImapAccount Account(const DovecotServer& server, const fs::path& passwordFile, int timeoutSeconds = 10) {
  ImapAccount account;
  std::string problem;
  EXPECT_TRUE(ParseImapUrl(server.url(), &account, &problem)) << problem;
  account.passwordFile = passwordFile.string();
  account.timeoutSeconds = timeoutSeconds;
  return account;
}

// The names of the Maildir's files, flags included.
std::vector<std::string> FileNames(const fs::path& maildir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(maildir))
    if (entry.is_regular_file() && entry.path().parent_path().filename() == "cur") names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Dovecot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new DovecotServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->started()) << server_->failure(); }
  static DovecotServer* server_;
};
DovecotServer* Dovecot::server_ = nullptr;

TEST_F(Dovecot, ListsTheSpecialUseFoldersAndPrintsAMessageWithoutChangingAFlag) {
  ImapStore store(Account(*server_, server_->passwordFile()));
  EXPECT_EQ(ToUtf8(store.DisplayName()), server_->url());
  MailError error;
  ASSERT_TRUE(store.Open(&error)) << error.detail;

  std::vector<MessageEntry> inbox;
  ASSERT_TRUE(store.ListMessages(FolderKind::Inbox, &inbox, &error)) << error.detail;
  ASSERT_EQ(inbox.size(), 9u);
  EXPECT_EQ(ToUtf8(inbox[0].subject), "Quarterly figures");
  EXPECT_EQ(ToUtf8(inbox[0].date), "12/12/24 10:40:01");

  struct FolderCase {
    FolderKind folder;
    std::vector<std::string> subjects;
  };
  // The special-use attributes decide, not the names: "Sent" holds the decoy.
  const FolderCase folders[] = {{FolderKind::Drafts, {"Draft: leave request"}},
                                {FolderKind::Outbox, {}},
                                {FolderKind::SentItems, {"Sent: photos"}},
                                {FolderKind::Deleted, {"Deleted: you won"}}};
  for (const FolderCase& f : folders) {
    std::vector<MessageEntry> messages;
    ASSERT_TRUE(store.ListMessages(f.folder, &messages, &error)) << error.detail;
    EXPECT_EQ(Subjects(messages), f.subjects) << ToUtf8(FolderDisplayName(f.folder));
  }

  // Read every inbox message back, the unread one and the 2 MB one among them.
  const std::vector<std::string> before = FileNames(server_->maildir());
  for (const MessageEntry& entry : inbox) {
    MailMessage message;
    ASSERT_TRUE(store.ReadMessage(FolderKind::Inbox, entry.key, &message, &error)) << entry.key << ": " << error.detail;
    EXPECT_EQ(message.subject, entry.subject);
    if (ToUtf8(entry.subject) == "Meeting notes") {
      EXPECT_EQ(ToUtf8(message.to), "sam@example.com; kim@example.com");
      EXPECT_EQ(ToUtf8(message.cc), "renee@example.fr");
    }
    if (ToUtf8(entry.subject) == "Two lines") {
      EXPECT_EQ(ToUtf8(message.body), "Hi\r\nBye");
    }
    if (ToUtf8(entry.subject) == "Scan with a large attachment") {
      EXPECT_EQ(ToUtf8(message.body), "The scan is attached.\r\n");
    }
  }
  MailMessage none;
  EXPECT_FALSE(store.ReadMessage(FolderKind::Inbox, "999", &none, &error));
  EXPECT_FALSE(store.ReadMessage(FolderKind::Inbox, "1 BODY[]", &none, &error));
  // Nothing was marked read: every file keeps its flags.
  const std::vector<std::string> after = FileNames(server_->maildir());
  for (const std::string& name : after)
    if (name.rfind(quillory::test::kUtf8Key, 0) == 0) {
      EXPECT_EQ(name, std::string(quillory::test::kUtf8Key) + ":2,");
    }
  for (const std::string& name : before)
    EXPECT_NE(std::find(after.begin(), after.end(), name), after.end()) << name << " changed on the server";
}

TEST_F(Dovecot, WrongOrUnsafePasswordsAreRefusedWithTheirReason) {
  MailError error;
  ImapStore wrong(Account(*server_, server_->wrongPasswordFile()));
  EXPECT_FALSE(wrong.Open(&error));
  EXPECT_EQ(error.failure, MailFailure::StoreDenied);
  EXPECT_EQ(ToUtf8(MailErrorText(error, wrong.DisplayName())),
            "Access to message stores denied.\n\n" + server_->url() + ": the server refused the login of ann");

  // A password file others may read is not used.
  quillory::test::TemporaryFolder folder;
  const fs::path open = folder.path() / "password";
  std::ofstream(open) << DovecotServer::kPassword << "\n";
  ::chmod(open.c_str(), 0644);
  ImapStore readable(Account(*server_, open));
  EXPECT_FALSE(readable.Open(&error));
  EXPECT_EQ(error.failure, MailFailure::StoreDenied);
  EXPECT_NE(error.detail.find("readable by you only"), std::string::npos) << error.detail;

  ImapStore missing(Account(*server_, folder.path() / "nothing"));
  EXPECT_FALSE(missing.Open(&error));
  EXPECT_NE(error.detail.find("No such file"), std::string::npos) << error.detail;
}

TEST(ImapServer, ThatNeverAnswersTimesOutWithItsMessage) {
  quillory::test::TcpCapture silent; // accepts and says nothing
  quillory::test::TemporaryFolder folder;
  const fs::path password = folder.path() / "password";
  std::ofstream(password) << "x\n";
  ::chmod(password.c_str(), 0600);
  ImapAccount account;
  std::string problem;
  ASSERT_TRUE(ParseImapUrl("imap://ann@127.0.0.1:" + std::to_string(silent.port()), &account, &problem));
  account.passwordFile = password.string();
  account.timeoutSeconds = 1;
  ImapStore store(account);
  MailError error;
  EXPECT_FALSE(store.Open(&error));
  EXPECT_EQ(ToUtf8(MailErrorText(error, store.DisplayName())),
            "Unspecified error opening message store.\n\nimap://ann@127.0.0.1:" + std::to_string(silent.port()) +
                ": 127.0.0.1:" + std::to_string(silent.port()) + " did not answer within 1 seconds");
}

TEST(ImapUrls, ReadWhatTheSettingsNameAndRefusePasswords) {
  struct Case {
    const char* url;
    bool ok;
    bool tls;
    const char* user;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"imap://ann@mail.example.org", true, false, "ann", "mail.example.org", 143},
      {"imaps://ann%40example.org@mail.example.org:10993/INBOX", true, true, "ann@example.org", "mail.example.org", 10993},
      {"imaps://bob@[2001:db8::1]", true, true, "bob", "2001:db8::1", 993},
      {"imap://ann:secret@mail.example.org", false, false, "", "", 0},
      {"imap://mail.example.org", false, false, "", "", 0},
      {"imap://ann@mail.example.org:99999", false, false, "", "", 0},
      {"imap://ann@:143", false, false, "", "", 0},
      {"pop3://ann@mail.example.org", false, false, "", "", 0},
  };
  for (const Case& c : cases) {
    ImapAccount account;
    std::string problem;
    EXPECT_EQ(ParseImapUrl(c.url, &account, &problem), c.ok) << c.url << ": " << problem;
    if (!c.ok) {
      EXPECT_FALSE(problem.empty());
      continue;
    }
    EXPECT_EQ(account.tls, c.tls) << c.url;
    EXPECT_EQ(account.user, c.user) << c.url;
    EXPECT_EQ(account.host, c.host) << c.url;
    EXPECT_EQ(account.port, c.port) << c.url;
  }
}

TEST(ImapResponses, AreSplitWholeAndReadItemByItem) {
  // A response with a literal that holds CRLFs and text that looks like a tag.
  const std::string literal = "Subject: x\r\nQ2 OK fake\r\n";
  const std::string fetch = "* 3 FETCH (UID 42 INTERNALDATE \"17-Jul-1996 02:44:25 -0700\" BODY[HEADER.FIELDS (SUBJECT DATE)] {" +
                            std::to_string(literal.size()) + "}\r\n" + literal + ")\r\n";
  const std::string stream = fetch + "Q2 OK done\r\n";
  EXPECT_EQ(imap::ResponseLength(stream, 1 << 20), fetch.size());
  EXPECT_EQ(imap::ResponseLength(fetch.substr(0, fetch.size() - 10), 1 << 20), 0u); // wait for more
  EXPECT_EQ(imap::ResponseLength("* 1 FETCH (BODY[] {99999999999}\r\n", 1 << 20), std::nullopt);
  const auto entry = imap::ParseFetch(imap::ParseItems(fetch));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->uid, 42u);
  EXPECT_EQ(entry->body, literal);
  EXPECT_EQ(entry->internalDate, 837596665);

  const auto list = imap::ParseList(imap::ParseItems("* LIST (\\HasNoChildren \\Sent) \".\" \"Outgoing \\\"Archive\\\"\"\r\n"));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->attributes, (std::vector<std::string>{"\\HasNoChildren", "\\Sent"}));
  EXPECT_EQ(list->delimiter, ".");
  EXPECT_EQ(list->name, "Outgoing \"Archive\"");
  EXPECT_FALSE(imap::ParseList(imap::ParseItems("* LIST (\\Noselect) NIL\r\n")));

  const auto tagged = imap::ParseTagged("Q7 no [AUTHORIZATIONFAILED] bad\r\n", "Q7");
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->status, "NO");
  EXPECT_FALSE(imap::ParseTagged("Q71 OK\r\n", "Q7"));
  EXPECT_EQ(imap::Quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(imap::Quote("evil\r\nQ9 DELETE INBOX"), std::nullopt);
  EXPECT_EQ(imap::ParseExists(imap::ParseItems("* 17 EXISTS\r\n")), 17u);
}

TEST(PasswordFiles, OnlyTheFirstLineOfAPrivateFile) {
  quillory::test::TemporaryFolder folder;
  const fs::path file = folder.path() / "password";
  std::ofstream(file) << "s3cret\r\nsecond line\n";
  ::chmod(file.c_str(), 0600);
  std::string password, problem;
  ASSERT_TRUE(ReadPasswordFile(file.string(), &password, &problem)) << problem;
  EXPECT_EQ(password, "s3cret");
  ::chmod(file.c_str(), 0640);
  EXPECT_FALSE(ReadPasswordFile(file.string(), &password, &problem));
  EXPECT_FALSE(ReadPasswordFile("", &password, &problem));
  EXPECT_NE(problem.find("passwordfile"), std::string::npos);
}

} // namespace
} // namespace quillory::tovaro::mail
