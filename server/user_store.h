#pragma once
// The server's users: the handhelds pick one of them for their conversions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::server {

struct StoredUser {
  uint32_t id = 0;
  std::string name; // single-byte text as the handheld sent it
};

class UserStore {
public:
  virtual ~UserStore() = default;
  // Every user, by id.
  virtual std::vector<StoredUser> List() = 0;
  // The new user's id, or nothing (the reason in *why: the name is taken,
  // the store failed).
  virtual std::optional<uint32_t> Create(std::string_view name, std::string_view password, std::string* why) = 0;
  virtual bool Exists(uint32_t id) = 0;
};

} // namespace quillory::server
