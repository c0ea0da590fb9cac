#pragma once
// The server's users: the handhelds pick one of them for their conversions.
// One interface, two stores: an SQLite file in the data folder (one server)
// and a PostgreSQL database that several servers share.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::server {

struct StoredUser {
  uint32_t id = 0;
  std::string name; // single-byte text as the handheld sent it
};

// A user list reply counts its entries in a signed 16-bit number.
inline constexpr int kMostListedUsers = 32767;

enum class UserLookup { kFound, kMissing, kFailed };

// Every call is safe from every session thread at once. A call that cannot
// reach the store fails with the reason in *why; the next call tries again.
class UserStore {
public:
  virtual ~UserStore() = default;
  // Every user, by id (at most kMostListedUsers), or nothing.
  virtual std::optional<std::vector<StoredUser>> List(std::string* why) = 0;
  // The new user's id (given by the database), or nothing: the name is
  // taken, the store failed.
  virtual std::optional<uint32_t> Create(std::string_view name, std::string_view password, std::string* why) = 0;
  virtual UserLookup Find(uint32_t id, std::string* why) = 0;
};

// The store that the [server] store setting names: "sqlite" (or nothing)
// keeps DIR/users.db; a "postgresql://" or "postgres://" connection URI
// names a shared database.
bool IsPostgresStore(std::string_view store);
// What is wrong with the setting, or "".
std::string CheckStoreSetting(std::string_view store);
// Opens the store; null with the reason in *why.
std::unique_ptr<UserStore> OpenUserStore(std::string_view store, const std::filesystem::path& dataFolder,
                                         std::string* why);

} // namespace quillory::server
