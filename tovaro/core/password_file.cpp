/*
 * Keeps an account's password in a file, enciphered under a key from the platform settings.
 * WritePasswordFile fetches the key, pads and enciphers the text, then replaces the file;
 * ReadPasswordFile goes the opposite way. Both fetch the key on each call, so a file can be read
 * back only while the setting is the one it was written under. DecipherPassword checks the length
 * of the bytes, not which key made them.
 */
#include "tovaro/core/password_file.h"

#include "platform/settings.h"
#include "platform/text.h"
#include "tovaro/core/link/blowfish.h"
#include "tovaro/core/store_file.h"

#include <fstream>
#include <iterator>

namespace quillory::tovaro {

namespace {
constexpr size_t kBlock = 8;
}

std::optional<std::string> PasswordKey(std::string* why) {
  // With room for more than the 11 characters, a longer key fails the length test below instead of
  // being cut to fit.
  char key[64];
  const int length = qyGetPlatformSetting("accounts", "password_key", nullptr, key, sizeof key);
  const std::string where = "the platform setting [accounts] password_key in platform.ini";
  if (length <= 0) {
    *why = "passwords cannot be stored or read: the installation has no password key (" + where + ")";
    return std::nullopt;
  }
  const std::string_view text(key, static_cast<size_t>(length));
  bool ascii = true;
  // Spaces and control characters fail the first test. Bytes from 0x80 up fail one of the two,
  // whether char is signed or not.
  for (char c : text) ascii = ascii && c > 0x20 && c < 0x7F;
  if (text.size() != kPasswordKeyLength || !ascii) {
    *why = "passwords cannot be stored or read: " + where + " must be " + std::to_string(kPasswordKeyLength) +
           " ASCII letters, digits or signs";
    return std::nullopt;
  }
  return std::string(text);
}

std::vector<uint8_t> EncipherPassword(std::u16string_view password, std::string_view key) {
  const std::string text = ToCodePage(password);
  // Rounds up to the next multiple of 8 and adds a full block when the text already fits: 5
  // characters give 8 bytes, 8 give 16, none give 8. At least one zero thus follows the text, and
  // an empty result can only mean failure.
  std::vector<uint8_t> bytes(text.size() - text.size() % kBlock + kBlock, 0);
  std::copy(text.begin(), text.end(), bytes.begin());
  auto cipher = BlowfishCipher::ForKey({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
  if (!cipher || !cipher->Encipher(bytes)) return {};
  return bytes;
}

std::optional<std::u16string> DecipherPassword(std::string_view bytes, std::string_view key) {
  if (bytes.empty() || bytes.size() % kBlock != 0) return std::nullopt;
  std::vector<uint8_t> plain(bytes.begin(), bytes.end());
  auto cipher = BlowfishCipher::ForKey({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
  if (!cipher || !cipher->Decipher(plain)) return std::nullopt;
  std::string text(plain.begin(), plain.end());
  // Drops the padding. Text with no zero byte at all is kept at its full length.
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return FromCodePage(text);
}

std::string WritePasswordFile(const std::filesystem::path& file, std::u16string_view password) {
  std::string why;
  const auto key = PasswordKey(&why);
  // Leaves before anything is written, so an existing file stays as it was when there is no key.
  if (!key) return why;
  const std::vector<uint8_t> bytes = EncipherPassword(password, *key);
  if (bytes.empty()) return file.string() + ": the password cannot be enciphered (Blowfish is unavailable)";
  return ReplaceFileAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::optional<std::u16string> ReadPasswordFile(const std::filesystem::path& file, std::string* why) {
  // Opened before the key is fetched, so a missing file is reported as such even on an
  // installation without a key.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *why = file.string() + ": no password file";
    return std::nullopt;
  }
  const auto key = PasswordKey(why);
  if (!key) return std::nullopt;
  // The extra parentheses stop this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto password = DecipherPassword(bytes, *key);
  // An empty file ends here as well, reported with 0 bytes.
  if (!password) *why = file.string() + ": not a password file (" + std::to_string(bytes.size()) + " bytes)";
  return password;
}

} // namespace quillory::tovaro
