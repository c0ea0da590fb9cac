/*
 * Keeps users in one SQLite connection that session threads share. Open prepares the file and its
 * table; List, Create and Find then hold the mutex from preparing a statement until its result or
 * error text has been read. That span matters because SQLite keeps the last error and the last
 * inserted row id per connection, where another thread's call would overwrite them.
 */
#include "server/sqlite_user_store.h"

#include "server/password_hash.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::server {

namespace {

constexpr int kBusyWaitMs = 5000;

struct StatementFree {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFree>;

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return nullptr;
  return Statement(statement);
}

} // namespace

std::unique_ptr<SqliteUserStore> SqliteUserStore::Open(const std::filesystem::path& file, std::string* why) {
  // The users' password hashes are for the server alone. SQLite gives its
  // journal files the database's own mode, so making the database 0600
  // before SQLite sees it covers them too.
  if (const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    *why = file.string() + ": " + (db ? sqlite3_errmsg(db) : "cannot be opened");
    // A failed open can still leave a handle, which holds the message and must be closed;
    // sqlite3_close accepts null.
    sqlite3_close(db);
    return nullptr;
  }
  // From here the store owns the handle, so the early return below closes it through the
  // destructor.
  std::unique_ptr<SqliteUserStore> store(new SqliteUserStore(db));
  // Set before the first statement, so that a lock held by another connection can be waited for,
  // up to 5 seconds, instead of failing the call at once.
  sqlite3_busy_timeout(db, kBusyWaitMs);
  char* error = nullptr;
  if (sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL;"
                   "CREATE TABLE IF NOT EXISTS users ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " name BLOB NOT NULL UNIQUE,"
                   " password_hash TEXT NOT NULL,"
                   " created TEXT NOT NULL DEFAULT (datetime('now')));",
                   nullptr, nullptr, &error) != SQLITE_OK) {
    *why = file.string() + ": " + (error ? error : "cannot create the users table");
    sqlite3_free(error);
    return nullptr;
  }
  return store;
}

SqliteUserStore::~SqliteUserStore() { sqlite3_close(db_); }

std::optional<std::vector<StoredUser>> SqliteUserStore::List(std::string* why) {
  std::lock_guard lock(mutex_);
  std::vector<StoredUser> users;
  // Declared after the lock, so the statement is finalized before the mutex is released. Beyond
  // the limit, the users with the highest ids are left out.
  Statement statement = Prepare(db_, "SELECT id, name FROM users ORDER BY id LIMIT ?1");
  if (!statement) {
    *why = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  sqlite3_bind_int(statement.get(), 1, kMostListedUsers);
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
    // SQLite gives a null pointer for a zero-length BLOB, which becomes an empty name.
    const auto* name = static_cast<const char*>(sqlite3_column_blob(statement.get(), 1));
    const int size = sqlite3_column_bytes(statement.get(), 1);
    users.push_back({static_cast<uint32_t>(sqlite3_column_int64(statement.get(), 0)),
                     std::string(name ? name : "", name ? static_cast<size_t>(size) : 0)});
  }
  // An error part-way through discards the rows read so far, so a short list is not taken for the
  // whole one.
  if (step != SQLITE_DONE) {
    *why = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return users;
}

std::optional<uint32_t> SqliteUserStore::Create(std::string_view name, std::string_view password, std::string* why) {
  // Hashing comes before the lock, so other threads can use the store meanwhile.
  const std::string hash = HashPassword(password);
  if (hash.empty()) {
    *why = "the password could not be hashed";
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  Statement statement = Prepare(db_, "INSERT INTO users (name, password_hash) VALUES (?1, ?2)");
  if (!statement) {
    *why = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  sqlite3_bind_blob(statement.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(statement.get(), 2, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
  const int step = sqlite3_step(statement.get());
  if (step != SQLITE_DONE) {
    *why = sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE ? "a user of that name exists" : sqlite3_errmsg(db_);
    return std::nullopt;
  }
  const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
  if (id <= 0 || id > UINT32_MAX) {
    *why = "the database gave an id outside the protocol's range";
    return std::nullopt;
  }
  return static_cast<uint32_t>(id);
}

UserLookup SqliteUserStore::Find(uint32_t id, std::string* why) {
  std::lock_guard lock(mutex_);
  Statement statement = Prepare(db_, "SELECT 1 FROM users WHERE id = ?1");
  // Bound as 64 bits, since ids above 2147483647 do not fit a signed int. A failed prepare ends in
  // kFailed like a failed step.
  const int step = statement ? (sqlite3_bind_int64(statement.get(), 1, id), sqlite3_step(statement.get())) : SQLITE_ERROR;
  if (step == SQLITE_ROW) return UserLookup::kFound;
  if (step == SQLITE_DONE) return UserLookup::kMissing;
  *why = sqlite3_errmsg(db_);
  return UserLookup::kFailed;
}

} // namespace quillory::server
