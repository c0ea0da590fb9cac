#include "drivers/drv-pcl/pcl_run_length.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

} // namespace

size_t EncodeRunLength(std::span<const uint8_t> line, uint8_t* out) {
  const size_t n = line.size();
  if (n == 0) return 0;
  const uint8_t* p = line.data();
  uint8_t* at = out;
  size_t runStart = 0;
  size_t k = 0; // a run ends at k when p[k] differs from p[k + 1]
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
