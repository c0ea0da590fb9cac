// The user store, the same cases on both stores: SQLite in a data folder and
// PostgreSQL on a real database server started for the test.
#include "server/user_store.h"
#include "tests/support/postgres_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>

using namespace quillory;
using namespace quillory::server;
using quillory::test::DeviceRoot;
using quillory::test::PostgresServer;

namespace {

// One database server for the whole program, started on first use and
// stopped after the last test.
std::unique_ptr<PostgresServer> sharedPostgres;
// There is no lock here: the calls come from SetUp, which runs on the main thread before a test
// starts threads of its own. A run filtered down to SQLite never starts a server.
PostgresServer& Postgres() {
  if (!sharedPostgres) sharedPostgres = std::make_unique<PostgresServer>();
  return *sharedPostgres;
}

class StopPostgres : public ::testing::Environment {
public:
  // Resetting an empty pointer does nothing, so this also holds when no test needed PostgreSQL.
  void TearDown() override { sharedPostgres.reset(); }
};

// The parameter names the kind of store. "sqlite" is itself a valid setting, while "postgresql"
// only selects the branch in SetUp that puts a real connection URI in setting_.
class UserStoreTest : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      setting_ = "sqlite";
      return;
    }
    ASSERT_EQ(Postgres().problem(), "");
    // Counting up gives store_1, store_2 and so on, so every PostgreSQL test starts on an empty
    // database. SQLite gets the same from root_, which is new with each fixture.
    static int databases = 0;
    setting_ = Postgres().NewDatabase("store_" + std::to_string(++databases));
    ASSERT_FALSE(setting_.empty());
  }
  // Calling this twice in one test opens two stores on the same data, as setting_ and the folder
  // stay the same.
  std::unique_ptr<UserStore> Open() {
    std::string why;
    auto store = OpenUserStore(setting_, root_.path(), &why);
    EXPECT_TRUE(store) << why;
    return store;
  }
  std::vector<StoredUser> List(UserStore& store) {
    std::string why;
    auto users = store.List(&why);
    EXPECT_TRUE(users) << why;
    // After a failed listing the test is already marked as failed, and the empty list lets it go
    // on without reading an absent value.
    return users.value_or(std::vector<StoredUser>{});
  }

  DeviceRoot root_;
  std::string setting_;
};

TEST_P(UserStoreTest, CreatesListsAndFindsUsersWithIdsFromTheDatabase) {
  auto store = Open();
  ASSERT_TRUE(store);
  std::string why;
  EXPECT_EQ(List(*store).size(), 0u);
  const auto jane = store->Create("jane", "pw-1", &why);
  ASSERT_TRUE(jane) << why;
  EXPECT_FALSE(store->Create("jane", "other", &why)) << "names are unique";
  EXPECT_EQ(why, "a user of that name exists");
  // Every byte of a single-byte name comes back, the high half included.
  const std::string accented = "Ren\xE9 \x80\xFF";
  // This name is not valid UTF-8, so it comes back whole only if the store does not treat it as
  // UTF-8 text.
  const auto rene = store->Create(accented, "pw-2", &why);
  ASSERT_TRUE(rene) << why;
  EXPECT_GT(*jane, 0u);
  // Greater, not the next number: the refused second Jane may have used one up in PostgreSQL.
  EXPECT_GT(*rene, *jane);

  const auto users = List(*store);
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].id, *jane);
  EXPECT_EQ(users[0].name, "jane");
  EXPECT_EQ(users[1].id, *rene);
  EXPECT_EQ(users[1].name, accented);

  EXPECT_EQ(store->Find(*rene, &why), UserLookup::kFound);
  EXPECT_EQ(store->Find(*rene + 100, &why), UserLookup::kMissing);
  EXPECT_EQ(store->Find(0, &why), UserLookup::kMissing);
}

TEST_P(UserStoreTest, UsersOutliveTheStoreAndIdsKeepCounting) {
  uint32_t first = 0;
  {
    auto store = Open();
    ASSERT_TRUE(store);
    std::string why;
    // Zero stands for failure here, which works because real ids are above zero.
    first = store->Create("first", "pw", &why).value_or(0);
    ASSERT_NE(first, 0u) << why;
  }
  auto reopened = Open();
  ASSERT_TRUE(reopened);
  const auto users = List(*reopened);
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].id, first);
  std::string why;
  EXPECT_GT(reopened->Create("second", "pw", &why).value_or(0), first) << why;
}

// Two stores on one database stand for two servers: sessions on both create
// users at once, and every user gets an id of its own.
TEST_P(UserStoreTest, SessionsOnTwoStoresCreateAtOnceWithDistinctIds) {
  auto one = Open();
  auto two = Open();
  ASSERT_TRUE(one && two);
  constexpr int kThreads = 8, kEach = 10;
  // All the slots exist before the threads start and each thread appends only to its own, so the
  // lists need no lock.
  std::vector<std::vector<uint32_t>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Odd threads use one store and even threads the other, four on each, so creations collide
      // within a store as well as between the two.
      UserStore& store = t % 2 ? *one : *two;
      for (int i = 0; i < kEach; ++i) {
        std::string why;
        if (auto id = store.Create("user-" + std::to_string(t) + "-" + std::to_string(i), "pw", &why))
          ids[t].push_back(*id);
        else
          ADD_FAILURE() << why;
      }
    });
  for (auto& thread : threads) thread.join();
  std::set<uint32_t> distinct;
  for (const auto& list : ids) distinct.insert(list.begin(), list.end());
  // A set drops repeats, so one id given out twice would leave fewer than 8 * 10 = 80.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(List(*one).size(), distinct.size());
  EXPECT_EQ(List(*two).size(), distinct.size());
}

INSTANTIATE_TEST_SUITE_P(Stores, UserStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(UserStoreSetting, NamesWhatIsWrong) {
  // An empty second text means that the setting is accepted, as it is for the empty setting
  // itself.
  const std::pair<const char*, const char*> cases[] = {
      {"sqlite", ""},
      {"", ""},
      {"postgresql://db.example/quillory", ""},
      {"postgres://u@db.example:5433/quillory?sslmode=require", ""},
      {"mysql://db/quillory", "store must be sqlite or a postgresql:// connection URI"},
      {"postgresql://db/quillory?nosuchoption=1", "store is not a PostgreSQL connection URI: "},
  };
  for (const auto& [setting, problem] : cases) {
    SCOPED_TRACE(setting);
    const std::string got = CheckStoreSetting(setting);
    // Accepted settings need an exact comparison, because searching for an empty text succeeds in
    // any message.
    if (*problem == '\0')
      EXPECT_EQ(got, "");
    else
      EXPECT_NE(got.find(problem), std::string::npos) << got;
  }
}

TEST(UserStoreSetting, AnUnreachableDatabaseIsNamedWithoutItsPassword) {
  DeviceRoot root;
  std::string why;
  // A socket folder with no server in it: the connection is refused at once.
  const std::string uri = "postgresql://quillory:hunter2@/shop?host=" + (root.path() / "none").string();
  EXPECT_FALSE(OpenUserStore(uri, root.path(), &why));
  EXPECT_NE(why.find("cannot connect"), std::string::npos) << why;
  EXPECT_EQ(why.find("hunter2"), std::string::npos) << why;
}

// Initialising this variable registers the environment before main runs the tests. GoogleTest then
// owns the object and deletes it.
const auto* const kStopPostgres = ::testing::AddGlobalTestEnvironment(new StopPostgres);

} // namespace
