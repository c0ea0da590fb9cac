#pragma once
// The server's users: list them, create one. Each request is a session of
// its own; a failure is reported through the event callback (code 4) and
// returned as a result code.
#include "tovaro/core/server_settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro {

struct UserRecord {
  int32_t id = 0;
  std::u16string name;
};

int FetchUserList(ServerSettings& settings, std::vector<UserRecord>* users);

// A name longer than 50 bytes, or a password, is cut at 50 bytes. A server
// that answers with user id 0 made no user: that is a failure.
int CreateServerUser(ServerSettings& settings, std::u16string_view name, std::u16string_view password, int32_t* newId);

} // namespace quillory::tovaro
