// Fuzzes the account and user store files as they are read: the bytes are
// a file's content. Every record read must be written so that it reads back
// the same.
#include "tovaro/core/account_store.h"
#include "tovaro/core/store_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace quillory::tovaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::u16string& line : SplitStoreLines(bytes)) {
    if (line.size() > kLongestStoreLine) __builtin_trap();
    const AccountRecord account = AccountFrom(line);
    if (!(AccountFrom(LineOf(account)) == account)) __builtin_trap();
    const UserRecord user = UserFrom(line);
    const UserRecord again = UserFrom(LineOf(user));
    if (again.id != user.id || again.name != user.name) __builtin_trap();
  }
  return 0;
}
