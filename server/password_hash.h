#pragma once
// Users' passwords are kept only as salted PBKDF2-SHA256 hashes: nothing in a
// session needs them back, so the database never holds them in the clear.
#include <string>
#include <string_view>

namespace quillory::server {

// "pbkdf2-sha256$ITERATIONS$SALT$HASH" (hex), or "" when hashing failed.
std::string HashPassword(std::string_view password);
bool PasswordMatches(std::string_view password, std::string_view stored);

} // namespace quillory::server
