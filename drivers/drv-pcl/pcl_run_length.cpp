#include "drivers/drv-pcl/pcl_run_length.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define QY_RUN_LENGTH_SSSE3 1
#endif

namespace quillory::pcl {

namespace {

// Writes the run line[start .. end] (inclusive), split into pieces of at
// most 256 bytes.
inline uint8_t* PutRun(uint8_t* out, size_t start, size_t end, uint8_t value) {
  size_t length = end - start + 1;
  while (length > 256) {
    *out++ = 0xFF;
    *out++ = value;
    length -= 256;
  }
  *out++ = static_cast<uint8_t>(length - 1);
  *out++ = value;
  return out;
}

#if defined(QY_RUN_LENGTH_SSSE3)
// For each mask of eight neighbour comparisons, the places of its set bits
// in ascending order, as byte indexes for a shuffle.
constexpr std::array<std::array<uint8_t, 16>, 256> kEndPlaces = [] {
  std::array<std::array<uint8_t, 16>, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned count = 0;
    for (unsigned bit = 0; bit < 8; ++bit)
      if (mask & (1u << bit)) table[mask][count++] = static_cast<uint8_t>(bit);
  }
  return table;
}();

// Writes the runs that end in the eight bytes from `base` (a set bit of
// `ends` for each) as one 16-byte store, and advances `at` over those
// kept. The first of them began at `runStart`, at most 256 bytes before
// its end. The bytes past the kept pairs are scratch.
__attribute__((target("ssse3,popcnt"))) inline void PutEightEnds(uint8_t*& at, size_t& runStart, size_t base,
                                                                   unsigned ends, __m128i bytes) {
  const __m128i places = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kEndPlaces[ends].data()));
  const __m128i values = _mm_shuffle_epi8(bytes, places);
  // Each run starts one past the previous end; the first where it began.
  // The differences are taken modulo 256, which is exact: no run here is
  // longer than 256, so its count (length - 1) is at most 255.
  __m128i starts = _mm_slli_si128(_mm_add_epi8(places, _mm_set1_epi8(1)), 1);
  starts = _mm_or_si128(starts, _mm_cvtsi32_si128(static_cast<int>((runStart - base) & 0xFFu)));
  const __m128i counts = _mm_sub_epi8(places, starts);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi8(counts, values));
  at += 2 * static_cast<size_t>(__builtin_popcount(ends));
  if (ends) runStart = base + 32 - static_cast<size_t>(__builtin_clz(ends));
}

// The block loop of EncodeRunLength with a shuffle that writes all runs
// ending in eight bytes at once. Returns where it stopped.
__attribute__((target("ssse3,popcnt"))) size_t EncodeBlocksSsse3(const uint8_t* p, size_t n, uint8_t*& at,
                                                                   size_t& runStart) {
  size_t k = 0;
  for (; k + 17 <= n; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
    unsigned ends = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next))) & 0xFFFFu;
    if (!ends) continue;
    if (k + 16 - runStart > 256) {
      // The first run ending here may be longer than 256: it is written
      // on its own and split, the rest after it.
      const size_t end = k + static_cast<size_t>(__builtin_ctz(ends));
      at = PutRun(at, runStart, end, p[end]);
      runStart = end + 1;
      ends &= ends - 1;
    }
    PutEightEnds(at, runStart, k, ends & 0xFFu, here);
    PutEightEnds(at, runStart, k + 8, ends >> 8, _mm_srli_si128(here, 8));
  }
  return k;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
  return has;
}
#endif

} // namespace

size_t EncodeRunLength(std::span<const uint8_t> line, uint8_t* out) {
  const size_t n = line.size();
  if (n == 0) return 0;
  const uint8_t* p = line.data();
  uint8_t* at = out;
  size_t runStart = 0;
  size_t k = 0; // a run ends at k when p[k] differs from p[k + 1]
#if defined(QY_RUN_LENGTH_SSSE3)
  if (HasSsse3()) k = EncodeBlocksSsse3(p, n, at, runStart);
  else
#endif
#if defined(__SSE2__)
  // Sixteen neighbour comparisons at a time; each set bit of the mask is
  // the end of a run.
  for (; k + 17 <= n; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
    unsigned ends = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next))) & 0xFFFFu;
    if (!ends) continue;
    // Only the first run ending here can have begun in an earlier block
    // and be longer than 256; the others are at most 16 bytes long.
    size_t end = k + static_cast<size_t>(__builtin_ctz(ends));
    at = PutRun(at, runStart, end, p[end]);
    runStart = end + 1;
    for (ends &= ends - 1; ends; ends &= ends - 1) {
      end = k + static_cast<size_t>(__builtin_ctz(ends));
      at[0] = static_cast<uint8_t>(end - runStart);
      at[1] = p[end];
      at += 2;
      runStart = end + 1;
    }
  }
#endif
  for (; k + 1 < n; ++k) {
    if (p[k] != p[k + 1]) {
      at = PutRun(at, runStart, k, p[k]);
      runStart = k + 1;
    }
  }
  at = PutRun(at, runStart, n - 1, p[n - 1]);
  return static_cast<size_t>(at - out);
}

} // namespace quillory::pcl
