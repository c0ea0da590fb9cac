// The conversion server's parts on their own: report markup from extracted
// text, server.ini, the user database, and running conversion programs.
#include "server/child_process.h"
#include "server/password_hash.h"
#include "server/server_config.h"
#include "server/sqlite_user_store.h"
#include "server/word_markup.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

using namespace quillory;
using namespace quillory::server;
using quillory::test::DeviceRoot;
namespace fs = std::filesystem;

namespace {

TEST(WordMarkup, EscapesTheFourCharactersAndKeepsEveryOtherByte) {
  EXPECT_EQ(EscapeMarkup("\"'<>&caf\xE9"), "&quot;&rsquo;&lt;&gt;&caf\xE9");
  EXPECT_EQ(EscapeMarkup("plain text"), "plain text");
}

TEST(WordMarkup, MakesParagraphsLineBreaksAndPageBreaks) {
  const std::pair<const char*, const char*> cases[] = {
      {"\nFirst\nSecond\n", "<p>First</p><p>Second</p>"},
      {"One\n\nTwo", "<p>One</p><br><p>Two</p>"},
      {"Before\fAfter\n", "<p>Before</p><pagebreak><p>After</p>"},
      {"Page one\n\fPage two\n", "<p>Page one</p><pagebreak><p>Page two</p>"},
      {"  \n\n", ""},
      {"a <b>\r\n", "<p>a &lt;b&gt;</p>"},
  };
  for (const auto& [text, body] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(MarkupFromText(text, "T<1>"),
              std::string("<html><head><title>T&lt;1&gt;</title></head><body>") + body + "</body></html>");
  }
}

class DataFolder : public ::testing::Test {
protected:
  void Write(const std::string& name, const std::string& text, mode_t mode = 0600) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before chmod runs. Setting the mode afterwards also makes it exact whatever the umask is,
    // and changes it when a test writes the same name again.
    std::ofstream(root_.path() / name) << text;
    ::chmod((root_.path() / name).c_str(), mode);
  }
  DeviceRoot root_;
};

TEST_F(DataFolder, ServerIniSetsTheServerAndItsLimits) {
  Write("server.ini",
        "; the conversion server\n[server]\nport = 9400\nbind=127.0.0.1\nlogin=office\npassword=pa;ss word\n"
        "[limits]\nmax_sessions=5\nidle_seconds=7\nmax_document_bytes=1000\n[conversion]\ncodepage=WINDOWS-1250\n");
  // Port 9400 differs from the default of 9300 checked below, so a setting that was read but not
  // stored would show up. The semicolon opens a comment at the start of a line but is kept inside
  // the password.
  ServerConfig config;
  ASSERT_EQ(ReadServerIni(root_.path() / "server.ini", &config), "");
  EXPECT_EQ(config.port, 9400);
  EXPECT_EQ(config.bindAddress, "127.0.0.1");
  EXPECT_EQ(config.login, "office");
  EXPECT_EQ(config.password, "pa;ss word") << "a value runs to the end of its line";
  EXPECT_EQ(config.limits.maxSessions, 5);
  EXPECT_EQ(config.limits.idleSeconds, 7);
  EXPECT_EQ(config.limits.maxDocumentBytes, 1000u);
  EXPECT_EQ(config.codePage, "WINDOWS-1250");

  // A second, untouched config is used here, as the first already holds the values from the file
  // and could not show the defaults.
  ServerConfig missing;
  EXPECT_EQ(ReadServerIni(root_.path() / "absent.ini", &missing), "") << "no file keeps the defaults";
  EXPECT_EQ(missing.port, 9300);
}

TEST_F(DataFolder, ServerIniProblemsAreNamed) {
  // The numbers sit just outside what is accepted: 70000 is above 65535, and "soon" is no number
  // at all. In the third case the bad line is the second of the file, hence ":2:".
  const std::pair<const char*, const char*> cases[] = {
      {"[limits]\nidle_seconds=soon\n", "idle_seconds must be a whole number from 1 to 3600"},
      {"[server]\nport=70000\n", "port must be a whole number from 0 to 65535"},
      {"[server]\njust words\n", ":2: expected key=value"},
      {"[server]\npassword_file=absent.txt\n", "absent.txt: cannot be read"},
  };
  for (const auto& [text, problem] : cases) {
    SCOPED_TRACE(text);
    Write("server.ini", text);
    ServerConfig config;
    // The message is searched, not compared whole, because it may carry more around the problem,
    // such as the path of the file.
    EXPECT_NE(ReadServerIni(root_.path() / "server.ini", &config).find(problem), std::string::npos);
  }
}

TEST_F(DataFolder, APasswordOthersCanReadIsRefused) {
  // Mode 0644 lets group and others read the file. The refusal has to name the cure and also leave
  // the password empty, so that a caller cannot go on with a half-read config.
  Write("server.ini", "[server]\npassword=secret\n", 0644);
  ServerConfig config;
  EXPECT_NE(ReadServerIni(root_.path() / "server.ini", &config).find("chmod 600"), std::string::npos);
  EXPECT_EQ(config.password, "");

  Write("secret.txt", "from-a-file\nsecond line\n", 0600);
  // Here server.ini may stay at 0644, because it holds only the name of the secret's file, and
  // that file is 0600. Of its two lines just the first becomes the password, without the line end.
  Write("server.ini", "[server]\npassword_file=secret.txt\n", 0644);
  ASSERT_EQ(ReadServerIni(root_.path() / "server.ini", &config), "");
  EXPECT_EQ(config.password, "from-a-file");
}

TEST_F(DataFolder, UsersGetIdsFromTheDatabaseAndHashedPasswords) {
  std::string why;
  {
    // The inner block destroys this store before the same file is opened again, so the second half
    // reads what reached the disk and not what one object remembered.
    auto store = SqliteUserStore::Open(root_.path() / "users.db", &why);
    ASSERT_TRUE(store) << why;
    EXPECT_EQ(store->Create("jane", "pw-1", &why), 1u);
    EXPECT_EQ(store->Create("jim", "pw-2", &why), 2u);
    EXPECT_FALSE(store->Create("jane", "pw-3", &why));
    EXPECT_EQ(why, "a user of that name exists");
    EXPECT_EQ(store->Find(2, &why), UserLookup::kFound);
    EXPECT_EQ(store->Find(3, &why), UserLookup::kMissing);
  }
  auto reopened = SqliteUserStore::Open(root_.path() / "users.db", &why);
  ASSERT_TRUE(reopened);
  const auto users = reopened->List(&why).value_or(std::vector<StoredUser>{});
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[1].id, 2u);
  EXPECT_EQ(users[1].name, "jim");
  // Jane took 1 and Jim 2, and the refused second Jane used up no number, so the next id is 3 even
  // after reopening.
  EXPECT_EQ(reopened->Create("joe", "pw-4", &why), 3u) << "ids keep counting up";

  const std::string stored = HashPassword("pw-1");
  // Searching backwards from position 0 can only match at the very start, so this checks the
  // prefix.
  EXPECT_EQ(stored.rfind("pbkdf2-sha256$", 0), 0u);
  EXPECT_EQ(stored.find("pw-1"), std::string::npos);
  EXPECT_TRUE(PasswordMatches("pw-1", stored));
  EXPECT_FALSE(PasswordMatches("pw-2", stored));
  EXPECT_NE(HashPassword("pw-1"), stored) << "each hash has its own salt";
  // A damaged record that still has the right prefix counts as a plain mismatch.
  EXPECT_FALSE(PasswordMatches("pw-1", "pbkdf2-sha256$1$zz$00"));

  EXPECT_FALSE(SqliteUserStore::Open(root_.path() / "no" / "such" / "folder.db", &why));
  EXPECT_NE(why.find("folder.db"), std::string::npos);
}

TEST(ChildProcess, RunsAProgramWithoutAShellWithinItsLimits) {
  const std::vector<std::string> env{"PATH=/usr/bin:/bin"};
  ChildLimits limits;
  limits.time = std::chrono::milliseconds(5000);

  // A shell would split the first argument at the semicolon, create the file and expand $HOME. The
  // literal output and the absent file together show that none was involved.
  ChildResult echo = RunChild({"echo", "a; touch /tmp/quillory-no-shell", "$HOME"}, env, limits);
  EXPECT_TRUE(echo.started);
  EXPECT_EQ(echo.exitStatus, 0);
  EXPECT_EQ(echo.output, "a; touch /tmp/quillory-no-shell $HOME\n") << "arguments reach the program as they are";
  EXPECT_FALSE(fs::exists("/tmp/quillory-no-shell"));

  ChildResult failing = RunChild({"sh", "-c", "echo oops >&2; exit 3"}, env, limits);
  EXPECT_EQ(failing.exitStatus, 3);
  EXPECT_EQ(failing.errors, "oops\n");

  limits.time = std::chrono::milliseconds(300);
  ChildResult slow = RunChild({"sleep", "30"}, env, limits);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_TRUE(slow.killed);

  // Both outputs close at once while the process sleeps on, so waiting for the end of output is
  // not enough: the 300 ms limit, still in force here, must cover the process itself.
  ChildResult quietButRunning = RunChild({"sh", "-c", "exec >&- 2>&-; sleep 30"}, env, limits);
  EXPECT_TRUE(quietButRunning.timedOut) << "closing its output does not let a program run on";

  limits.time = std::chrono::milliseconds(5000);
  limits.maxOutputBytes = 100000;
  // yes never stops writing, so the size limit has to end it. The time limit is raised to 5
  // seconds first, to keep it from striking before 100000 bytes have come.
  ChildResult chatty = RunChild({"yes"}, env, limits);
  EXPECT_TRUE(chatty.outputTooLarge);
  EXPECT_LE(chatty.output.size(), 100000u);

  ChildResult missing = RunChild({"no-such-program-here"}, env, limits);
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find("no-such-program-here"), std::string::npos);
}

} // namespace
