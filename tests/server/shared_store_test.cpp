// Two quillory-server programs on one PostgreSQL database (a real server
// started for the test): a user created through one converts through the
// other, and a database that goes away and comes back costs the requests
// made while it was gone, never the servers.
#include "platform/text.h"
#include "tests/support/document_writers.h"
#include "tests/support/postgres_server.h"
#include "tests/support/server_process.h"
#include "tests/support/test_support.h"
#include "tovaro/core/translate_document.h"
#include "tovaro/core/user_requests.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

using namespace quillory;
using namespace quillory::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLogin = "office";
constexpr const char* kPassword = "shared-s3cret";

class SharedStore : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may take for
    // granted that the database and both servers are there.
    ASSERT_EQ(database_.problem(), "");
    const std::string uri = database_.NewDatabase("shop");
    ASSERT_FALSE(uri.empty());
    root_.WriteFile("password.txt", std::string(kPassword) + "\n");
    ::chmod(root_.File("password.txt").c_str(), 0600);
    // Each server has its own data folder and ini file, and the two share nothing but the database
    // URI and the login. Port 0 lets the system pick a free port, so both can run side by side;
    // port() then tells which one it was.
    for (int i = 0; i < 2; ++i) {
      const fs::path data = root_.path() / ("server" + std::to_string(i));
      fs::create_directories(data);
      const fs::path ini = data / "server.ini";
      std::ofstream(ini) << "[server]\nstore=" << uri << "\nbind=127.0.0.1\nport=0\nlogin=" << kLogin
                         << "\npassword_file=" << root_.File("password.txt").string() << "\n";
      ::chmod(ini.c_str(), 0600);
      servers_[i] = std::make_unique<ServerProcess>(std::vector<std::string>{"--config", ini.string(), "--data", data.string()});
      ASSERT_NE(servers_[i]->port(), 0) << servers_[i]->text();
    }
  }

  // The index is 0 or 1. Settings come back by value, so a test can set userId on its own copy,
  // but they point at the fixture's versionCheck_ and must not outlive the fixture.
  tovaro::ServerSettings Client(int server) {
    tovaro::ServerSettings settings;
    settings.host = u"127.0.0.1";
    settings.port = static_cast<uint16_t>(servers_[server]->port());
    settings.login = FromUtf8(kLogin);
    settings.password = FromUtf8(kPassword);
    settings.versionCheck = &versionCheck_;
    return settings;
  }

  // Members are destroyed in reverse order, so the servers go before the database they are
  // connected to, and the folder with their files goes last.
  DeviceRoot root_;
  SleepRecorder sleeps_; // the client's waits between attempts and sessions are skipped
  PostgresServer database_;
  std::unique_ptr<ServerProcess> servers_[2];
  tovaro::VersionCheck versionCheck_;
};

TEST_F(SharedStore, AUserCreatedThroughOneServerConvertsThroughTheOther) {
  tovaro::ServerSettings first = Client(0), second = Client(1);
  int32_t id = 0;
  ASSERT_EQ(tovaro::CreateServerUser(first, u"Jane", u"pw", &id), 0);
  EXPECT_GT(id, 0);
  int32_t other = 0;
  ASSERT_EQ(tovaro::CreateServerUser(second, u"Jim", u"pw", &other), 0);
  EXPECT_NE(other, id) << "the database gives the ids, not each server";
  EXPECT_NE(tovaro::CreateServerUser(second, u"Jane", u"again", &other), 0) << "one name, one user, on every server";

  std::vector<tovaro::UserRecord> users;
  ASSERT_EQ(tovaro::FetchUserList(second, &users), 0);
  // Jane and Jim only: the refused second Jane left no row behind.
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].id, id);
  EXPECT_EQ(users[0].name, u"Jane");

  root_.WriteFile("note.pdf", MakePdf({{"made on one, converted on the other"}}));
  // The id came from server 0 and is now used on server 1, which can know it only through the
  // database.
  second.userId = id;
  std::vector<std::u16string> converted;
  ASSERT_EQ(tovaro::TranslateDocument(second, FromUtf8(root_.path().string() + "/"), u"note.pdf", 2,
                                      FromUtf8((root_.path() / "out").string()), &converted),
            0);
  ASSERT_EQ(converted.size(), 1u);
  EXPECT_EQ(root_.ReadFile("out/" + ToUtf8(converted[0])), "made on one, converted on the other\n");

  second.userId = id + other + 1000; // no such user on either server
  EXPECT_NE(tovaro::TranslateDocument(second, FromUtf8(root_.path().string() + "/"), u"note.pdf", 2,
                                      FromUtf8((root_.path() / "out2").string()), &converted),
            0);
}

TEST_F(SharedStore, RequestsFailWhileTheDatabaseIsDownAndSucceedOnceItIsBack) {
  tovaro::ServerSettings first = Client(0), second = Client(1);
  int32_t id = 0;
  ASSERT_EQ(tovaro::CreateServerUser(first, u"Before", u"pw", &id), 0);
  root_.WriteFile("note.pdf", MakePdf({{"after the outage"}}));

  ASSERT_EQ(database_.Stop(), "");
  std::vector<tovaro::UserRecord> users;
  // The client must get an error here, since a success with no users would look like an empty
  // database.
  EXPECT_NE(tovaro::FetchUserList(first, &users), 0) << "no empty list stands in for a lost database";
  int32_t none = 0;
  EXPECT_NE(tovaro::CreateServerUser(second, u"During", u"pw", &none), 0);
  // A failed creation leaves the caller's id untouched.
  EXPECT_EQ(none, 0);
  second.userId = id;
  std::vector<std::u16string> converted;
  EXPECT_NE(tovaro::TranslateDocument(second, FromUtf8(root_.path().string() + "/"), u"note.pdf", 2,
                                      FromUtf8((root_.path() / "lost").string()), &converted),
            0);
  // Neither server is restarted further down, so these same processes have to find their way back
  // to the database by themselves.
  EXPECT_TRUE(servers_[0]->running() && servers_[1]->running());

  ASSERT_EQ(database_.Start(), "");
  ASSERT_EQ(tovaro::FetchUserList(first, &users), 0);
  // Just the user from before the outage: the failed request for "During" was not kept and carried
  // out later.
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].name, u"Before");
  int32_t after = 0;
  EXPECT_EQ(tovaro::CreateServerUser(second, u"After", u"pw", &after), 0);
  // Only the order is checked, not the next number, because a PostgreSQL sequence may leave gaps.
  EXPECT_GT(after, id);
  // The same request that failed during the outage, with the same user and document, now goes
  // through.
  EXPECT_EQ(tovaro::TranslateDocument(second, FromUtf8(root_.path().string() + "/"), u"note.pdf", 2,
                                      FromUtf8((root_.path() / "back").string()), &converted),
            0);

  // Each server logged why the requests failed.
  servers_[0]->Stop();
  servers_[1]->Stop();
  // Each server is searched for the failure it met itself: server 0 was asked for the list, while
  // server 1 was asked to create a user and to translate. Both are stopped before their text is
  // read.
  EXPECT_NE(servers_[0]->text().find("users not listed: PostgreSQL database shop"), std::string::npos)
      << servers_[0]->text();
  EXPECT_NE(servers_[1]->text().find("cannot connect"), std::string::npos) << servers_[1]->text();
}

} // namespace
