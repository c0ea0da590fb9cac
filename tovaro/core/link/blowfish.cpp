/*
 * Enciphers and deciphers buffers in place with OpenSSL's Blowfish. ForKey takes a pair of ready
 * contexts, one per direction, from a one-entry cache guarded by a mutex, builds them first when
 * the key differs from the cached one, and hands the new cipher its own copies. Encipher and
 * Decipher then work on those copies without a lock. The OpenSSL provider is loaded once, on first
 * use, and must outlive the contexts made from it.
 */
#include "tovaro/core/link/blowfish.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <vector>

namespace quillory::tovaro {

namespace {

constexpr size_t kBlock = 8;
constexpr size_t kLongestKey = 72; // 18 words of the P-array, 4 key bytes each

// Blowfish lives in OpenSSL's legacy provider. It is loaded into a library
// context of our own, so the rest of the process keeps OpenSSL's defaults.
class LegacyCipher {
public:
  LegacyCipher() {
    context_ = OSSL_LIB_CTX_new();
    // Each step needs the one before it; after a failure cipher_ stays null, which callers see as
    // an unavailable cipher.
    if (!context_) return;
    provider_ = OSSL_PROVIDER_load(context_, "legacy");
    if (provider_) cipher_ = EVP_CIPHER_fetch(context_, "BF-ECB", nullptr);
  }
  ~LegacyCipher() {
    // Released in the reverse order of loading: the cipher comes from the provider, and the
    // provider lives in the context.
    EVP_CIPHER_free(cipher_);
    if (provider_) OSSL_PROVIDER_unload(provider_);
    OSSL_LIB_CTX_free(context_);
  }
  const EVP_CIPHER* cipher() const { return cipher_; }

private:
  OSSL_LIB_CTX* context_ = nullptr;
  OSSL_PROVIDER* provider_ = nullptr;
  EVP_CIPHER* cipher_ = nullptr;
};

const EVP_CIPHER* BlowfishEcb() {
  static LegacyCipher legacy;
  return legacy.cipher();
}

struct ContextFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using ContextPtr = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

ContextPtr NewContext(std::span<const uint8_t> key, int encipher) {
  const EVP_CIPHER* cipher = BlowfishEcb();
  ContextPtr context(EVP_CIPHER_CTX_new());
  if (!cipher || !context) return nullptr;
  // The order matters: the cipher is chosen without a key, then the key length is set, then the
  // key is given. A key given before its length would be read at the cipher's default length.
  // Padding is off because deciphering would otherwise hold back the last block, and RunBlocks
  // expects as many bytes out as in.
  if (EVP_CipherInit_ex2(context.get(), cipher, nullptr, nullptr, encipher, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())) != 1 ||
      EVP_CipherInit_ex2(context.get(), nullptr, key.data(), nullptr, encipher, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
    return nullptr;
  return context;
}

ContextPtr CopyContext(const EVP_CIPHER_CTX* from) {
  ContextPtr copy(EVP_CIPHER_CTX_new());
  if (!copy || EVP_CIPHER_CTX_copy(copy.get(), from) != 1) return nullptr;
  return copy;
}

} // namespace

struct BlowfishCipher::Contexts {
  ContextPtr encipher;
  ContextPtr decipher;
};

namespace {

// The schedule of the last key, shared by every thread under one lock.
struct ScheduleCache {
  std::mutex mutex;
  std::vector<uint8_t> key;
  ContextPtr encipher;
  ContextPtr decipher;
};

ScheduleCache& Cache() {
  static ScheduleCache cache;
  return cache;
}

// Atomic because BlowfishSchedulesBuilt reads it without taking the cache's lock.
std::atomic<uint64_t> g_schedulesBuilt{0};

} // namespace

std::unique_ptr<BlowfishCipher> BlowfishCipher::ForKey(std::span<const uint8_t> key) {
  if (key.empty()) return nullptr;
  // Cut before the comparison, so two long keys that agree in their first 72 bytes share one
  // schedule. The cut also keeps the length within the int NewContext passes on.
  key = key.first(std::min(key.size(), kLongestKey));
  // The cipher is fetched before the cache exists, so at exit the cache's
  // contexts are freed while the provider is still loaded.
  if (!BlowfishEcb()) return nullptr;
  ScheduleCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  // The four-iterator form compares lengths too, so a key that is merely the beginning of the
  // cached one does not match.
  if (!cache.encipher || !std::equal(key.begin(), key.end(), cache.key.begin(), cache.key.end())) {
    // Emptied before building, so a failed build leaves no old contexts behind and the next call
    // tries again.
    cache.encipher.reset();
    cache.decipher.reset();
    cache.key.clear();
    ContextPtr encipher = NewContext(key, 1);
    ContextPtr decipher = NewContext(key, 0);
    if (!encipher || !decipher) return nullptr;
    ++g_schedulesBuilt;
    cache.encipher = std::move(encipher);
    cache.decipher = std::move(decipher);
    cache.key.assign(key.begin(), key.end());
  }
  auto contexts = std::make_unique<Contexts>();
  contexts->encipher = CopyContext(cache.encipher.get());
  contexts->decipher = CopyContext(cache.decipher.get());
  if (!contexts->encipher || !contexts->decipher) return nullptr;
  // The constructor is private, which rules out make_unique here.
  return std::unique_ptr<BlowfishCipher>(new BlowfishCipher(std::move(contexts)));
}

BlowfishCipher::BlowfishCipher(std::unique_ptr<Contexts> contexts) : contexts_(std::move(contexts)) {}
BlowfishCipher::~BlowfishCipher() = default;

namespace {

bool RunBlocks(EVP_CIPHER_CTX* context, std::span<uint8_t> blocks) {
  if (blocks.size() % kBlock != 0) return false;
  // EVP takes int lengths: go through very large buffers in pieces.
  constexpr size_t kPiece = (INT_MAX / kBlock) * kBlock;
  // A piece is at most 2147483640 bytes, the largest multiple of 8 that fits an int, so no block
  // is split. An empty buffer skips the loop and succeeds. After a failure the earlier pieces are
  // already changed.
  for (size_t at = 0; at < blocks.size(); at += kPiece) {
    const size_t length = std::min(kPiece, blocks.size() - at);
    int written = 0;
    if (EVP_CipherUpdate(context, blocks.data() + at, &written, blocks.data() + at, static_cast<int>(length)) != 1 ||
        static_cast<size_t>(written) != length)
      return false;
  }
  return true;
}

} // namespace

bool BlowfishCipher::Encipher(std::span<uint8_t> blocks) { return RunBlocks(contexts_->encipher.get(), blocks); }
bool BlowfishCipher::Decipher(std::span<uint8_t> blocks) { return RunBlocks(contexts_->decipher.get(), blocks); }

uint64_t BlowfishSchedulesBuilt() { return g_schedulesBuilt.load(); }

} // namespace quillory::tovaro
