// The client's requests against the real conversion server over loopback:
// logins, the version check, users, documents converted, files replaced,
// transfers cancelled, and the server's statuses as the user reads them.
#include "tests/support/conversion_server_fixture.h"
#include "tests/support/document_writers.h"
#include "tests/support/test_support.h"
#include "tests/tovaro/core/session_events.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/translate_document.h"
#include "tovaro/core/user_requests.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace quillory;
using namespace quillory::test;
namespace fs = std::filesystem;

namespace {

// Gives each test its own server, device folder and record of events. Requests run as in the
// client, and the tests then compare result numbers, the texts the user would see, the files
// written and the server's log.
class ServerRequests : public ::testing::Test {
protected:
  // Returns new settings for each request, tied to the shared events_. Results and details thus
  // belong to one request, while errors and progress gather over the whole test.
  tovaro::ServerSettings Settings() {
    tovaro::ServerSettings settings = server_.ClientSettings();
    events_.AttachTo(settings);
    return settings;
  }

  // Converts a document written under the device root into "out".
  int Convert(const std::string& name, const std::string& content, uint16_t type,
              std::vector<std::u16string>* converted, int32_t userId = 0) {
    // The document is written first, because the request reads it from the device folder by path
    // and name.
    root_.WriteFile(name, content);
    tovaro::ServerSettings settings = Settings();
    settings.userId = userId;
    const int result = tovaro::TranslateDocument(settings, FromUtf8(root_.path().string() + "/"), FromUtf8(name), type,
                                                 FromUtf8((root_.path() / "out").string()), converted);
    // The settings end with this call, so the detail is kept for the failure messages of the
    // callers.
    detail_ = settings.lastDetail;
    return result;
  }

  DeviceRoot root_;
  SleepRecorder sleeps_; // the half-second pause after each session
  ConversionServerFixture server_;
  SessionEvents events_;
  std::string detail_;
};

// Moves on by one character after each find, so overlapping places count too: "aa" is found twice
// in "aaa".
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A right login comes first to show that the server answers at all; the refusals after it then
// have the credentials as their cause.
TEST_F(ServerRequests, LogsInOnlyWithTheServersLoginAndPassword) {
  std::vector<tovaro::UserRecord> users;
  tovaro::ServerSettings settings = Settings();
  EXPECT_EQ(tovaro::FetchUserList(settings, &users), 0) << settings.lastDetail;
  EXPECT_TRUE(users.empty());

  struct Case {
    std::u16string login, password;
    int result;
    const char* text;
  };
  // An unknown login and a wrong password give different results, 7 and 8. The last row starts
  // with the right password and goes on, so a check of only its beginning would let it in.
  const Case cases[] = {
      {u"nobody", u"s3cret-pass", 7, "User Name Invalid"},
      {u"admin", u"wrong", 8, "Server authorization failed"},
      {u"admin", u"s3cret-pass-but-longer", 8, "Server authorization failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.login) + " / " + ToUtf8(c.password));
    tovaro::ServerSettings wrong = Settings();
    wrong.login = c.login;
    wrong.password = c.password;
    EXPECT_EQ(tovaro::FetchUserList(wrong, &users), c.result);
    EXPECT_EQ(wrong.lastResult, c.result);
    EXPECT_EQ(events_.errors.back(), c.text);
  }
  // Waits for four sessions, the good one and the three refused. The log tells the two kinds of
  // refusal apart: the unknown login is named, while a wrong password shows as a record that does
  // not decipher.
  const std::string log = server_.WaitForLog(4);
  EXPECT_NE(log.find("login \"nobody\" refused: unknown login"), std::string::npos) << log;
  EXPECT_NE(log.find("does not decipher"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret-pass"), std::string::npos) << "the log never shows a password";
  EXPECT_EQ(CountOf(log, "version asked"), 1) << "a process checks the version once";
}

TEST_F(ServerRequests, CreatesAndListsUsersKeepingOnlyHashesOfTheirPasswords) {
  int32_t jane = 0, bob = 0, again = 0;
  tovaro::ServerSettings settings = Settings();
  ASSERT_EQ(tovaro::CreateServerUser(settings, u"jane", u"jane-password-1", &jane), 0) << settings.lastDetail;
  ASSERT_EQ(tovaro::CreateServerUser(settings, u"b\u00F6b", u"bob-password-2", &bob), 0) << settings.lastDetail;
  EXPECT_EQ(jane, 1);
  EXPECT_EQ(bob, 2);
  // A name can be taken once. The refused request must leave the id at 0 and name the user in its
  // detail, and the list below still has two users.
  EXPECT_EQ(tovaro::CreateServerUser(settings, u"jane", u"other", &again), tovaro::kResultUnknown);
  EXPECT_EQ(again, 0);
  EXPECT_NE(settings.lastDetail.find("jane"), std::string::npos);

  std::vector<tovaro::UserRecord> users;
  ASSERT_EQ(tovaro::FetchUserList(settings, &users), 0);
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].id, 1);
  EXPECT_EQ(users[0].name, u"jane");
  EXPECT_EQ(users[1].id, 2);
  EXPECT_EQ(users[1].name, u"b\u00F6b");

  std::string bytes; // the database and its write-ahead log
  // SQLite may hold recent writes only in the write-ahead log, so searching the database file
  // alone could miss a password. A file that is not there adds nothing.
  for (const char* file : {"users.db", "users.db-wal"}) {
    std::ifstream db(server_.dataFolder() / file, std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(db), std::istreambuf_iterator<char>());
  }
  // Finding the name shows that the right bytes were searched; without it, the missing passwords
  // would prove nothing.
  EXPECT_NE(bytes.find("jane"), std::string::npos);
  EXPECT_EQ(bytes.find("jane-password-1"), std::string::npos);
  EXPECT_EQ(bytes.find("bob-password-2"), std::string::npos);
}

TEST_F(ServerRequests, ConvertsAPdfIntoItsTextWithFormFeedsBetweenPages) {
  // Each inner list is one page and each string a line. The \xE9 is a single byte and comes out as
  // the same byte, so the text file is not UTF-8.
  const std::string pdf = MakePdf({{"Invoice 1042", "Total due: 17.50 (EUR)"}, {"Page two", "caf\xE9 au lait"}});
  std::vector<std::u16string> converted;
  ASSERT_EQ(Convert("invoice.pdf", pdf, 2, &converted), 0) << detail_;
  ASSERT_EQ(converted, (std::vector<std::u16string>{u"invoice.txt"}));
  EXPECT_EQ(root_.ReadFile("out/invoice.txt"),
            "Invoice 1042\nTotal due: 17.50 (EUR)\n\fPage two\ncaf\xE9 au lait\n");
  // The first progress report of a download has 0 bytes done and the full size as its total, so
  // the size is known before any content arrives.
  EXPECT_NE(std::find(events_.progress.begin(), events_.progress.end(), "recv invoice.txt 0/" +
                          std::to_string(fs::file_size(root_.path() / "out/invoice.txt"))),
            events_.progress.end());
}

// The title is the file name without its ending. The empty paragraph becomes a br, and the
// characters <, > and " are escaped so that the text cannot turn into markup.
TEST_F(ServerRequests, ConvertsAWordDocumentIntoReportMarkup) {
  const std::string doc = MakeWordDocument({"Dear customer,", "", "Your order <42> is \"on its way\".", "Regards"});
  std::vector<std::u16string> converted;
  ASSERT_EQ(Convert("letter.doc", doc, 1, &converted), 0) << detail_ << server_.WaitForLog(1);
  ASSERT_EQ(converted, (std::vector<std::u16string>{u"letter.psw"}));
  EXPECT_EQ(root_.ReadFile("out/letter.psw"),
            "<html><head><title>letter</title></head><body><p>Dear customer,</p><br>"
            "<p>Your order &lt;42&gt; is &quot;on its way&quot;.</p><p>Regards</p></body></html>");
}

TEST_F(ServerRequests, ReplacesAnExistingFileOrKeepsIt) {
  const std::string pdf = MakePdf({{"fresh text"}});
  root_.WriteFile("out/note.txt", "old text");
  std::vector<std::u16string> converted;
  // Keeping the old file is not an error: the result is 0, and the list of converted files is
  // empty because nothing was written.
  events_.existsAnswer = 0;
  ASSERT_EQ(Convert("note.pdf", pdf, 2, &converted), 0) << detail_;
  EXPECT_EQ(events_.existing, (std::vector<std::string>{"note.txt"}));
  EXPECT_EQ(root_.ReadFile("out/note.txt"), "old text") << "answer 0 skips the file";
  EXPECT_TRUE(converted.empty());

  events_.existsAnswer = 1;
  ASSERT_EQ(Convert("note.pdf", pdf, 2, &converted), 0) << detail_;
  EXPECT_EQ(root_.ReadFile("out/note.txt"), "fresh text\n");
  EXPECT_EQ(converted, (std::vector<std::u16string>{u"note.txt"}));
}

TEST_F(ServerRequests, CancelsDuringTheUploadAndTheDownload) {
  std::vector<std::vector<std::string>> pages;
  // 20 pages of 20 lines make the PDF longer than 5000 bytes and its text about 15,400. Both
  // transfers then take several steps, and there is a middle at which to cancel.
  for (int p = 0; p < 20; ++p) pages.push_back(std::vector<std::string>(20, "page " + std::to_string(p) + " holds lines of text to convert"));
  const std::string pdf = MakePdf(pages);
  ASSERT_GT(pdf.size(), 5000u);
  std::vector<std::u16string> converted;

  events_.cancelSending = true;
  EXPECT_EQ(Convert("long.pdf", pdf, 2, &converted), tovaro::kResultCancelled);
  EXPECT_EQ(events_.errors.back(), "User Cancelled Operation");
  // Cancelled while sending, so no output file may have been started.
  EXPECT_FALSE(fs::exists(root_.path() / "out/long.txt"));

  events_.cancelSending = false;
  events_.cancelReceiving = true;
  // Emptied so that the last entry checked below comes from the download and not from the first
  // run.
  events_.progress.clear();
  EXPECT_EQ(Convert("long.pdf", pdf, 2, &converted), tovaro::kResultCancelled);
  EXPECT_EQ(events_.errors.back(), "User Cancelled Operation");
  EXPECT_TRUE(converted.empty());
  EXPECT_FALSE(fs::exists(root_.path() / "out/long.txt")) << "the partial file is removed";
  ASSERT_FALSE(events_.progress.empty());
  // The last report stands at 5000 bytes, well short of the full text, so the download stopped at
  // that step and did not run to its end first.
  EXPECT_EQ(events_.progress.back().rfind("recv long.txt 5000/", 0), 0u) << events_.progress.back();
}

// Runs Ghostscript to write an encrypted copy of a PDF; false without it.
bool EncryptPdf(const fs::path& from, const fs::path& to, const std::vector<std::string>& options) {
  std::vector<std::string> args{"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dEncryptionR=3",
                                "-dKeyLength=128", "-sOwnerPassword=owner-pw"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("-o");
  args.push_back(to.string());
  args.push_back(from.string());
  // The program is started directly and not through a shell, so paths and options need no quoting.
  // waitpid then holds the test until the file is finished.
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("gs", argv.data());
    // Reached only when gs could not be started. _exit ends the child without running the test
    // program's own cleanup, and 127 makes the caller see a failure.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A good exit status is not enough: the encrypted file must exist as well, since the cases read
  // it.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(to);
}

TEST_F(ServerRequests, DocumentsItCannotConvertGiveTheirTexts) {
  root_.WriteFile("plain.pdf", MakePdf({{"secret text"}}));
  // Two copies of one PDF: the first cannot be opened without the user password, the second opens
  // but its permissions forbid copying. They have to give different results, 31 and 30.
  const bool haveGhostscript =
      EncryptPdf(root_.path() / "plain.pdf", root_.path() / "locked.pdf", {"-sUserPassword=user-pw"}) &&
      EncryptPdf(root_.path() / "plain.pdf", root_.path() / "nocopy.pdf", {"-dPermissions=-3904"});
  struct Case {
    const char* what;
    std::string name, content;
    uint16_t type;
    int32_t user;
    int result;
  };
  // Type 1 is a Word document and 2 a PDF; 3 is neither and gives 29, the same as a file that is
  // no Word document. User 0 passes in the other rows, while 99 is refused with 26 because this
  // server has no users.
  std::vector<Case> cases = {
      {"an empty document", "empty.pdf", "", 2, 0, 23},
      {"a PDF that is not one", "broken.pdf", "%PDF-1.4 this is not really a PDF", 2, 0, 28},
      {"text sent as a PDF", "notes.pdf", "just some words", 2, 0, 28},
      {"a zip sent as a Word document", "letter.doc", std::string("PK\x03\x04", 4) + "zipped", 1, 0, 29},
      {"an unknown conversion type", "table.pdf", MakePdf({{"x"}}), 3, 0, 29},
      {"an encrypted Word document", "secret.doc", MakeWordDocument({"hidden"}, true), 1, 0, 30},
      {"a user the server does not know", "plain2.pdf", MakePdf({{"x"}}), 2, 99, 26},
  };
  if (haveGhostscript) {
    cases.push_back({"a PDF that needs a password", "locked.pdf", root_.ReadFile("locked.pdf"), 2, 0, 31});
    cases.push_back({"a PDF whose owner forbids copying", "nocopy.pdf", root_.ReadFile("nocopy.pdf"), 2, 0, 30});
  } else {
    // Without Ghostscript the test fails instead of passing with two cases fewer; the other cases
    // still run.
    ADD_FAILURE() << "Ghostscript (gs) is needed to write encrypted PDFs";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::u16string> converted;
    EXPECT_EQ(Convert(c.name, c.content, c.type, &converted, c.user), c.result) << detail_;
    // The text the user sees has to be the one that belongs to the result number.
    EXPECT_EQ(events_.errors.back(), tovaro::ResultText(c.result));
    EXPECT_TRUE(converted.empty());
  }
}

// The document is looked for before a connection is made, so a wrong path costs no session. The
// empty log shows that the server saw nothing.
TEST_F(ServerRequests, AMissingDocumentFailsWithoutAConnection) {
  tovaro::ServerSettings settings = Settings();
  std::vector<std::u16string> converted;
  EXPECT_EQ(tovaro::TranslateDocument(settings, FromUtf8(root_.path().string() + "/"), u"absent.pdf", 2, u"\\QYTTemp\\",
                                      &converted),
            tovaro::kResultFileNotFoundOnDevice);
  EXPECT_EQ(events_.errors.back(), "File Not Found on Device");
  EXPECT_NE(settings.lastDetail.find("absent.pdf"), std::string::npos);
  EXPECT_EQ(server_.LogText(), "") << "no session was opened";
}

TEST_F(ServerRequests, NoServerThereCannotBeReached) {
  tovaro::ServerSettings settings = Settings();
  // Only the port is changed, so the address and login stay right and the connection itself is
  // what fails.
  settings.port = 1; // nothing listens on port 1
  std::vector<tovaro::UserRecord> users;
  EXPECT_EQ(tovaro::FetchUserList(settings, &users), tovaro::kResultCannotConnect);
  EXPECT_EQ(events_.errors.back(),
            "Could not connect to Harborlane Server.\n\nPlease make sure the Harborlane Server application is "
            "running on the host computer");
  // The address that was tried goes into the detail, while the text shown to the user stays
  // general.
  EXPECT_NE(settings.lastDetail.find("127.0.0.1:1"), std::string::npos) << settings.lastDetail;
}

} // namespace
