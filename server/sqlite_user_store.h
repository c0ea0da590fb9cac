#pragma once
// Users kept in an SQLite database file; ids come from the database.
#include "server/user_store.h"

#include <filesystem>
#include <memory>
#include <mutex>

struct sqlite3;

namespace quillory::server {

class SqliteUserStore final : public UserStore {
public:
  // Opens or creates the database; null with the reason in *why on failure.
  static std::unique_ptr<SqliteUserStore> Open(const std::filesystem::path& file, std::string* why);
  ~SqliteUserStore() override;

  std::optional<std::vector<StoredUser>> List(std::string* why) override;
  std::optional<uint32_t> Create(std::string_view name, std::string_view password, std::string* why) override;
  UserLookup Find(uint32_t id, std::string* why) override;

private:
  explicit SqliteUserStore(sqlite3* db) : db_(db) {}
  std::mutex mutex_;
  sqlite3* db_;
};

} // namespace quillory::server
