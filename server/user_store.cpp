/*
 * Picks the user store from a setting string, which must pass CheckStoreSetting before a store is
 * opened.
 */
#include "server/user_store.h"

#include "server/postgres_user_store.h"
#include "server/sqlite_user_store.h"

namespace quillory::server {

// The match is case-sensitive and needs the whole prefix, so "postgresql" alone is refused by
// CheckStoreSetting.
bool IsPostgresStore(std::string_view store) {
  return store.starts_with("postgresql://") || store.starts_with("postgres://");
}

std::string CheckStoreSetting(std::string_view store) {
  if (store.empty() || store == "sqlite") return "";
  if (IsPostgresStore(store)) return PostgresUserStore::CheckUri(store);
  return "store must be sqlite or a postgresql:// connection URI, not \"" + std::string(store) + "\"";
}

std::unique_ptr<UserStore> OpenUserStore(std::string_view store, const std::filesystem::path& dataFolder,
                                         std::string* why) {
  if (std::string problem = CheckStoreSetting(store); !problem.empty()) {
    *why = problem;
    return nullptr;
  }
  if (IsPostgresStore(store)) return PostgresUserStore::Open(store, why);
  // Only an empty setting or "sqlite" gets this far.
  return SqliteUserStore::Open(dataFolder / "users.db", why);
}

} // namespace quillory::server
