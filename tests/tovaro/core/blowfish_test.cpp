// Blowfish against the published test vectors, the block byte order of the
// records against OpenSSL's word-level Blowfish, and the key-schedule cache.
#include "tovaro/core/link/blowfish.h"
#include "tovaro/core/link/link.h"
#include "tests/tovaro/core/memory_transport.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillory;
using quillory::tovaro::BlowfishCipher;

namespace {

// Two digits make one byte, so "4EF9" gives 0x4E and 0xF9. The bound i + 1 < size drops a lone
// last digit, and an empty string gives an empty vector. A pair that is not hexadecimal makes
// std::stoul throw, which fails the test.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The block comes in by value because the cipher works in place: the caller's bytes stay as they
// were and the changed copy is returned. EXPECT is used since a gtest ASSERT cannot return from a
// function with a result. After a refused key the block comes back unchanged, so the caller's
// comparison normally fails as well.
std::vector<uint8_t> Encipher(const std::vector<uint8_t>& key, std::vector<uint8_t> block) {
  auto cipher = BlowfishCipher::ForKey(key);
  EXPECT_TRUE(cipher);
  if (cipher) {
    EXPECT_TRUE(cipher->Encipher(block));
  }
  return block;
}

// One row of hexadecimal text, turned into bytes by FromHex at the point of use. Each string has
// 16 digits: an 8-byte key and one 8-byte block before and after enciphering.
struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// The published electronic-codebook vectors: 8-byte keys.
const Vector kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// The published key-length vectors: the first n bytes of one key, n = 1 to 24.
const char* const kSetKeyCiphers[] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
    "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
    "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
    "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

// Both directions start from published bytes. Deciphering takes the table's cipher text, not the
// output of Encipher, so an error that cancels itself out in a round trip still shows.
TEST(Blowfish, EnciphersAndDeciphersThePublishedVectors) {
  for (const Vector& v : kEcbVectors) {
    // Names the row in any failure below, since all rows share the same assertions.
    SCOPED_TRACE(std::string("key ") + v.key + " plain " + v.plain);
    const auto key = FromHex(v.key);
    EXPECT_EQ(Encipher(key, FromHex(v.plain)), FromHex(v.cipher));
    auto cipher = BlowfishCipher::ForKey(key);
    // ASSERT, not EXPECT: the next lines dereference the cipher.
    ASSERT_TRUE(cipher);
    auto block = FromHex(v.cipher);
    ASSERT_TRUE(cipher->Decipher(block));
    EXPECT_EQ(block, FromHex(v.plain));
  }
}

// The 24 keys are prefixes of one long key, and the plain block stays the same, so only the key
// length and the added byte differ between steps. Length 1 uses just F0 and is compared with entry
// 0; length 24 uses the whole key and entry 23.
TEST(Blowfish, UsesKeysOfEveryLengthFromOneTo24Bytes) {
  const auto longKey = FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
  const auto plain = FromHex("FEDCBA9876543210");
  for (size_t length = 1; length <= 24; ++length) {
    SCOPED_TRACE("key length " + std::to_string(length));
    // Iterator offsets are signed, hence the cast from size_t.
    const std::vector<uint8_t> key(longKey.begin(), longKey.begin() + static_cast<long>(length));
    EXPECT_EQ(Encipher(key, plain), FromHex(kSetKeyCiphers[length - 1]));
  }
}

// ForKey reports an empty key through a result that tests false. The two-byte key is accepted, so
// the refusal that follows is due to the block alone: 7 bytes is one short of a block.
TEST(Blowfish, RefusesAnEmptyKeyAndPartialBlocks) {
  EXPECT_FALSE(BlowfishCipher::ForKey({}));
  auto cipher = BlowfishCipher::ForKey(FromHex("0011"));
  ASSERT_TRUE(cipher);
  std::vector<uint8_t> seven(7);
  EXPECT_FALSE(cipher->Encipher(seven));
}

// The record of a 36-byte login, enciphered block by block the word-wise
// way: each half of a block is a 32-bit number whose first byte is the most
// significant, enciphered by OpenSSL's word-level Blowfish.
TEST(Blowfish, RecordBlocksAreTwoBigEndianWordsEnciphered) {
  const std::string password = "s3cret-pass";
  std::vector<uint8_t> login(36);
  // The bytes run 1, 8, 15 and so on up to 35 * 7 + 1 = 246. None wraps and no two are equal, so
  // swapped bytes or swapped halves cannot go unnoticed.
  for (size_t i = 0; i < login.size(); ++i) login[i] = static_cast<uint8_t>(i * 7 + 1);

  auto transport = std::make_unique<test::MemoryTransport>(std::vector<uint8_t>{});
  // Taken before the move, because transport is null afterwards. It lets the test read what the
  // link wrote.
  test::MemoryTransport* wire = transport.get();
  tovaro::Link link(std::move(transport));
  // The key has to be installed before Send, or there would be no enciphered record to compare.
  ASSERT_EQ(link.InstallKey(test::AsBytes(password)), 0);
  ASSERT_EQ(link.Send(login), 0);
  // Ten bytes stand before the enciphered part, and 36 bytes of login fill five blocks of 8, which
  // makes 40.
  ASSERT_EQ(wire->sent().size(), 10u + 40u);

  BF_KEY key;
  // The raw password bytes are the Blowfish key, with no terminator and no hashing. The comparison
  // holds only if InstallKey uses them the same way.
  BF_set_key(&key, static_cast<int>(password.size()), reinterpret_cast<const unsigned char*>(password.data()));
  std::vector<uint8_t> padded = login;
  // The last block holds 4 bytes of login and 4 zeros, so the test also fixes the padding value.
  padded.resize(40, 0);
  for (size_t block = 0; block < padded.size(); block += 8) {
    BF_LONG halves[2];
    for (int h = 0; h < 2; ++h) {
      const uint8_t* at = &padded[block + 4 * static_cast<size_t>(h)];
      // The word is built with shifts, not copied from memory, so the result does not depend on
      // the host's byte order. The first four bytes 01 08 0F 16 become 0x01080F16.
      halves[h] = static_cast<BF_LONG>(at[0]) << 24 | static_cast<BF_LONG>(at[1]) << 16 |
                  static_cast<BF_LONG>(at[2]) << 8 | at[3];
    }
    // BF_encrypt replaces both words in place. Each block starts from its own plain bytes, so a
    // link that chained blocks together would fail from the second block on.
    BF_encrypt(halves, &key);
    for (int h = 0; h < 2; ++h)
      for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE("block " + std::to_string(block / 8) + " byte " + std::to_string(4 * h + b));
        // Byte 0 of a half is its top byte (shift 24) and byte 3 its lowest (shift 0). For block =
        // 8, h = 1 and b = 2 the record index is 10 + 8 + 4 + 2 = 24.
        EXPECT_EQ(wire->sent()[10 + block + 4 * static_cast<size_t>(h) + static_cast<size_t>(b)],
                  static_cast<uint8_t>(halves[h] >> (24 - 8 * b)));
      }
  }
}

// The keys come in the order first, first, second, first. Only the second request finds its
// schedule ready. The last one builds again, which shows that the cache holds a single key.
TEST(Blowfish, BuildsTheKeyScheduleOncePerDistinctKey) {
  const auto first = FromHex("0123456789ABCDEF");
  const auto second = FromHex("FEDCBA9876543210");
  auto a = BlowfishCipher::ForKey(first);
  // Read after the first ForKey, because whether that call builds anything depends on what ran
  // earlier in the process. The checks below count from here.
  const uint64_t built = tovaro::BlowfishSchedulesBuilt();
  auto b = BlowfishCipher::ForKey(first);
  EXPECT_EQ(tovaro::BlowfishSchedulesBuilt(), built) << "the same key reuses the last schedule";
  auto c = BlowfishCipher::ForKey(second);
  EXPECT_EQ(tovaro::BlowfishSchedulesBuilt(), built + 1);
  auto d = BlowfishCipher::ForKey(first);
  EXPECT_EQ(tovaro::BlowfishSchedulesBuilt(), built + 2) << "another key replaced the cached one";
  // Every copy of a schedule enciphers alike.
  std::vector<uint8_t> x = FromHex("1111111111111111"), y = x;
  // Cipher a was made before second took over the cache, and d from the rebuilt schedule. Equal
  // output shows that a still works after its schedule was replaced.
  ASSERT_TRUE(a && b && d);
  ASSERT_TRUE(a->Encipher(x));
  ASSERT_TRUE(d->Encipher(y));
  EXPECT_EQ(x, y);
  // The published result for this key and block, so a and d cannot merely agree on a wrong answer.
  EXPECT_EQ(x, FromHex("61F9C3802281B096"));
}

} // namespace
