#pragma once
// Users kept in a PostgreSQL database that several conversion servers share:
// a user created through one server is listed by, and converts through,
// every other. Ids come from the table's identity sequence. One connection,
// opened again on the call after it was lost.
#include "server/user_store.h"

#include <mutex>

struct pg_conn;
struct pg_result;

namespace quillory::server {

class PostgresUserStore final : public UserStore {
public:
  // What is wrong with a connection URI, or "".
  static std::string CheckUri(std::string_view uri);
  // Whether the URI carries a password (then the settings file that holds it
  // must be private).
  static bool UriHasPassword(std::string_view uri);
  // Connects and creates the table when it is missing; null with the reason
  // in *why (which never holds the password).
  static std::unique_ptr<PostgresUserStore> Open(std::string_view uri, std::string* why);
  ~PostgresUserStore() override;

  std::optional<std::vector<StoredUser>> List(std::string* why) override;
  std::optional<uint32_t> Create(std::string_view name, std::string_view password, std::string* why) override;
  UserLookup Find(uint32_t id, std::string* why) override;

private:
  explicit PostgresUserStore(std::string uri) : uri_(std::move(uri)) {}
  // The open connection, connecting first when there is none; null with
  // the reason in *why. Called with mutex_ held.
  pg_conn* Connection(std::string* why);
  void Drop();
  // Runs a query that only reads, with one parameter; its rows (owned by
  // the caller), or null with the reason in *why.
  pg_result* Read(const char* sql, const std::string& value, const char* doing, std::string* why);
  std::string Where() const;

  std::mutex mutex_;
  std::string uri_;
  std::string where_; // host, port and database, for messages
  pg_conn* connection_ = nullptr;
};

} // namespace quillory::server
