/*
 * Turns a password into one text that carries everything needed to check it later, and checks a
 * password against such a text. HashPassword draws a fresh random salt, so the same password gives
 * a different text each time. PasswordMatches splits the text at its '$' signs and derives again
 * with the salt and the count found there, so texts made with another iteration count still match.
 */
#include "server/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <vector>

namespace quillory::server {

namespace {

constexpr int kIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr std::string_view kScheme = "pbkdf2-sha256";

std::string Hex(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

bool Derive(std::string_view password, const std::vector<uint8_t>& salt, int iterations, uint8_t* out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(kHashBytes),
                           out) == 1;
}

// A pair that is not two hex digits empties the whole result: "1g" stops the parse after one
// character. PasswordMatches then refuses the text through its size checks.
std::vector<uint8_t> FromHex(std::string_view text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    uint8_t value = 0;
    if (std::from_chars(text.data() + i, text.data() + i + 2, value, 16).ptr != text.data() + i + 2) return {};
    bytes.push_back(value);
  }
  return bytes;
}

} // namespace

std::string HashPassword(std::string_view password) {
  std::vector<uint8_t> salt(kSaltBytes);
  std::array<uint8_t, kHashBytes> hash{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 || !Derive(password, salt, kIterations, hash.data()))
    return "";
  return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + Hex(salt.data(), salt.size()) + "$" +
         Hex(hash.data(), hash.size());
}

bool PasswordMatches(std::string_view password, std::string_view stored) {
  // When a '$' is missing, npos + 1 wraps to 0 and the next search starts over; the test after all
  // three searches catches this.
  const size_t a = stored.find('$');
  const size_t b = stored.find('$', a + 1);
  const size_t c = stored.find('$', b + 1);
  if (a == std::string_view::npos || b == std::string_view::npos || c == std::string_view::npos) return false;
  if (stored.substr(0, a) != kScheme) return false;
  int iterations = 0;
  const std::string_view count = stored.substr(a + 1, b - a - 1);
  // A count too large for int leaves iterations at 0, so the second test refuses it too.
  if (std::from_chars(count.data(), count.data() + count.size(), iterations).ptr != count.data() + count.size() ||
      iterations <= 0)
    return false;
  const std::vector<uint8_t> salt = FromHex(stored.substr(b + 1, c - b - 1));
  const std::vector<uint8_t> expected = FromHex(stored.substr(c + 1));
  std::array<uint8_t, kHashBytes> hash{};
  // The size check must precede the comparison below, which reads kHashBytes from both sides.
  if (salt.empty() || expected.size() != kHashBytes || !Derive(password, salt, iterations, hash.data())) return false;
  return CRYPTO_memcmp(hash.data(), expected.data(), kHashBytes) == 0;
}

} // namespace quillory::server
