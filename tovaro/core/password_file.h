#pragma once
// An account's password on the device: its single-byte text followed by 1 to
// 8 zero bytes (so the length is a multiple of 8), enciphered with Blowfish
// under the installation's password key. The key is a platform setting,
// [accounts] password_key, of 11 ASCII characters; without it no password
// file can be read or written.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro {

inline constexpr size_t kPasswordKeyLength = 11;

// The installation's key, or nothing with the reason in *why.
std::optional<std::string> PasswordKey(std::string* why);

// The file's bytes for a password (empty when the cipher fails).
std::vector<uint8_t> EncipherPassword(std::u16string_view password, std::string_view key);
// The password in a file's bytes, up to the first zero byte; nothing when the
// length is not a whole number of blocks.
std::optional<std::u16string> DecipherPassword(std::string_view bytes, std::string_view key);

// Writes the file (mode 0600, replacing an old one whole). "" or what went wrong.
std::string WritePasswordFile(const std::filesystem::path& file, std::u16string_view password);
// Reads it; nothing with the reason in *why (a missing file, no key).
std::optional<std::u16string> ReadPasswordFile(const std::filesystem::path& file, std::string* why);

} // namespace quillory::tovaro
