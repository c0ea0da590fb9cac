#pragma once
// Blowfish in ECB mode over whole 8-byte blocks. Each block is two 32-bit
// halves, most significant byte first, so the cipher text is the same on every
// processor and the same as the published test vectors.
//
// Building a key schedule costs 521 block encryptions; the schedule of the last
// key is kept process-wide, and a cipher for the same key bytes copies it
// instead of building it again. Each cipher object is used by one thread; any
// number of them may run at once.
#include <cstdint>
#include <memory>
#include <span>

namespace quillory::tovaro {

class BlowfishCipher {
public:
  // A cipher for the key bytes (the first 72 are used, cyclically), or null
  // when the key is empty or the cipher is unavailable.
  static std::unique_ptr<BlowfishCipher> ForKey(std::span<const uint8_t> key);
  ~BlowfishCipher();
  BlowfishCipher(const BlowfishCipher&) = delete;
  BlowfishCipher& operator=(const BlowfishCipher&) = delete;

  // In place; the size must be a multiple of 8. False on a wrong size or a
  // failure inside the cipher.
  bool Encipher(std::span<uint8_t> blocks);
  bool Decipher(std::span<uint8_t> blocks);

  struct Contexts;

private:
  explicit BlowfishCipher(std::unique_ptr<Contexts> contexts);
  std::unique_ptr<Contexts> contexts_;
};

// How many key schedules this process has built (the cache reuses the last).
uint64_t BlowfishSchedulesBuilt();

} // namespace quillory::tovaro
