#include "drivers/common/canvas_rotation.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace quillory {

namespace {

// Writes the output bytes of one picture byte column (columns x8 .. x8 + 7)
// for the rows of one block of 8 (block b): `rows` holds, in byte k, the
// byte of row 8 b + k. Scalar form, for the edges the wide form leaves.
void PutBlockScalar(uint64_t rows, size_t column, size_t block, size_t blocks, uint8_t* out) {
  for (int m = 0; m < 8; ++m) { // dot m of the byte is its bit 7 - m
    uint8_t value = 0;
    for (int k = 0; k < 8; ++k) value = static_cast<uint8_t>(value | (((rows >> (8 * k + 7 - m)) & 1u) << k));
    out[(column * 8 + static_cast<size_t>(m) + 1) * blocks - 1 - block] = value;
  }
}

[[maybe_unused]] void RotateScalar(const uint8_t* picture, size_t stride, size_t blocks, size_t firstColumn, uint8_t* out) {
  for (size_t column = firstColumn; column < stride; ++column)
    for (size_t block = 0; block < blocks; ++block) {
      uint64_t rows = 0;
      for (size_t k = 0; k < 8; ++k) rows |= static_cast<uint64_t>(picture[(block * 8 + k) * stride + column]) << (8 * k);
      PutBlockScalar(rows, column, block, blocks, out);
    }
}

#if defined(__x86_64__) || defined(__i386__)

// Sixteen rows of sixteen bytes, row i in r[i], become sixteen columns:
// afterwards r[j] holds byte j of every row, row 0 first.
__attribute__((always_inline)) inline void Transpose16x16(__m128i r[16]) {
  __m128i a[16], b[16], c[16];
  for (int p = 0; p < 8; ++p) {
    a[2 * p] = _mm_unpacklo_epi8(r[2 * p], r[2 * p + 1]);
    a[2 * p + 1] = _mm_unpackhi_epi8(r[2 * p], r[2 * p + 1]);
  }
  for (int q = 0; q < 4; ++q) { // rows 4q .. 4q + 3
    b[4 * q + 0] = _mm_unpacklo_epi16(a[4 * q + 0], a[4 * q + 2]);
    b[4 * q + 1] = _mm_unpackhi_epi16(a[4 * q + 0], a[4 * q + 2]);
    b[4 * q + 2] = _mm_unpacklo_epi16(a[4 * q + 1], a[4 * q + 3]);
    b[4 * q + 3] = _mm_unpackhi_epi16(a[4 * q + 1], a[4 * q + 3]);
  }
  for (int h = 0; h < 2; ++h) { // rows 8h .. 8h + 7
    for (int k = 0; k < 4; ++k) {
      c[8 * h + 2 * k] = _mm_unpacklo_epi32(b[8 * h + k], b[8 * h + 4 + k]);
      c[8 * h + 2 * k + 1] = _mm_unpackhi_epi32(b[8 * h + k], b[8 * h + 4 + k]);
    }
  }
  for (int k = 0; k < 8; ++k) {
    r[2 * k] = _mm_unpacklo_epi64(c[k], c[8 + k]);
    r[2 * k + 1] = _mm_unpackhi_epi64(c[k], c[8 + k]);
  }
}

// A pass takes up to 16 byte columns (`width`, from `column`) of
// 16 x Stripes rows (from `row`): columns[x] receives, row by row, the bytes
// of column + x (zero beyond the width).
template <int Stripes>
void GatherColumns(const uint8_t* picture, size_t stride, size_t row, size_t column, size_t width,
                   uint8_t (&columns)[16][16 * Stripes]) {
  for (int s = 0; s < Stripes; ++s) {
    __m128i r[16];
    const uint8_t* top = picture + (row + 16 * static_cast<size_t>(s)) * stride + column;
    if (width == 16) {
      for (size_t k = 0; k < 16; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k * stride));
    } else { // the last columns of a row: never read past it
      for (size_t k = 0; k < 16; ++k) {
        alignas(16) uint8_t part[16] = {};
        std::memcpy(part, top + k * stride, width);
        r[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(part));
      }
    }
    Transpose16x16(r);
    for (int x = 0; x < 16; ++x) _mm_storeu_si128(reinterpret_cast<__m128i*>(&columns[x][16 * s]), r[x]);
  }
}

// Each pass writes, for each of the 16 x 8 output lines of its columns, the
// bytes of its 2 x Stripes blocks of rows as one store: the picture's top
// bit of every byte is taken first (a mask of the top bits, then every byte
// doubled), the last block's byte lands first in the line.
struct Pass {
  size_t column;  // first byte column
  size_t width;   // byte columns (16, fewer at the right edge)
  size_t block;   // first block of 8 rows
  size_t blocks;  // blocks of the page (bytes per output line)
};

inline uint8_t* PassOutput(const Pass& pass, size_t blocksInPass, uint8_t* out) {
  return out + pass.column * 8 * pass.blocks + pass.blocks - pass.block - blocksInPass;
}

void EmitPass16(const uint8_t (&columns)[16][16], const Pass& pass, uint8_t* out) {
  uint8_t* at = PassOutput(pass, 2, out);
  for (size_t x = 0; x < pass.width; ++x) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns[x]));
    for (int m = 0; m < 8; ++m, at += pass.blocks) {
      const uint16_t stored = __builtin_bswap16(static_cast<uint16_t>(_mm_movemask_epi8(v)));
      std::memcpy(at, &stored, sizeof stored);
      v = _mm_add_epi8(v, v);
    }
  }
}

__attribute__((target("avx2"))) void EmitPass32(const uint8_t (&columns)[16][32], const Pass& pass, uint8_t* out) {
  uint8_t* at = PassOutput(pass, 4, out);
  for (size_t x = 0; x < pass.width; ++x) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns[x]));
    for (int m = 0; m < 8; ++m, at += pass.blocks) {
      const uint32_t stored = __builtin_bswap32(static_cast<uint32_t>(_mm256_movemask_epi8(v)));
      std::memcpy(at, &stored, sizeof stored);
      v = _mm256_add_epi8(v, v);
    }
  }
}

// GCC 12's AVX-512 unpack intrinsics start from an undefined register,
// which its own uninitialised-use warning takes for a fault.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
// With AVX-512 the four stripes travel together, one in each 128-bit lane
// of a row register, so one transpose turns all 64 rows and the columns
// come out ready for the mask.
// Output line x * 8 + m of the columns gets its 8 bytes at at + (x * 8 + m) * pitch.
__attribute__((target("avx512f,avx512bw"))) void Pass64(const uint8_t* picture, size_t stride, size_t column,
                                                         size_t width, size_t block, uint8_t* at, size_t pitch) {
  __m512i r[16];
  const uint8_t* top = picture + block * 8 * stride + column;
  if (width == 16) {
    auto lane = [&](size_t row) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + row * stride)); };
    for (size_t k = 0; k < 16; ++k) {
      const __m512i low = _mm512_inserti32x4(_mm512_castsi128_si512(lane(k)), lane(16 + k), 1);
      r[k] = _mm512_inserti32x4(_mm512_inserti32x4(low, lane(32 + k), 2), lane(48 + k), 3);
    }
  } else { // the last columns of a row: never read past it
    alignas(64) uint8_t part[16][64] = {};
    for (size_t k = 0; k < 16; ++k)
      for (size_t s = 0; s < 4; ++s) std::memcpy(&part[k][16 * s], top + (16 * s + k) * stride, width);
    for (size_t k = 0; k < 16; ++k) r[k] = _mm512_load_si512(part[k]);
  }
  __m512i a[16], b[16], c[16];
  for (int p = 0; p < 8; ++p) {
    a[2 * p] = _mm512_unpacklo_epi8(r[2 * p], r[2 * p + 1]);
    a[2 * p + 1] = _mm512_unpackhi_epi8(r[2 * p], r[2 * p + 1]);
  }
  for (int q = 0; q < 4; ++q) {
    b[4 * q + 0] = _mm512_unpacklo_epi16(a[4 * q + 0], a[4 * q + 2]);
    b[4 * q + 1] = _mm512_unpackhi_epi16(a[4 * q + 0], a[4 * q + 2]);
    b[4 * q + 2] = _mm512_unpacklo_epi16(a[4 * q + 1], a[4 * q + 3]);
    b[4 * q + 3] = _mm512_unpackhi_epi16(a[4 * q + 1], a[4 * q + 3]);
  }
  for (int h = 0; h < 2; ++h) {
    for (int k = 0; k < 4; ++k) {
      c[8 * h + 2 * k] = _mm512_unpacklo_epi32(b[8 * h + k], b[8 * h + 4 + k]);
      c[8 * h + 2 * k + 1] = _mm512_unpackhi_epi32(b[8 * h + k], b[8 * h + 4 + k]);
    }
  }
  for (int k = 0; k < 8; ++k) {
    r[2 * k] = _mm512_unpacklo_epi64(c[k], c[8 + k]);
    r[2 * k + 1] = _mm512_unpackhi_epi64(c[k], c[8 + k]);
  }
  for (size_t x = 0; x < width; ++x) {
    __m512i v = r[x];
    for (int m = 0; m < 8; ++m, at += pitch) {
      const uint64_t stored = __builtin_bswap64(static_cast<uint64_t>(_mm512_movepi8_mask(v)));
      std::memcpy(at, &stored, sizeof stored);
      v = _mm512_add_epi8(v, v);
    }
  }
}
#pragma GCC diagnostic pop

// The widest passes the processor takes: 64, 32 or 16 rows at a time.
int WidestStripes() {
  static const int stripes = __builtin_cpu_supports("avx512bw") ? 4 : __builtin_cpu_supports("avx2") ? 2 : 1;
  return stripes;
}

// One pass over the byte columns [first, last) of the rows of `blocks`
// blocks from `block`, 16 columns at a time.
template <int Stripes, typename Emit>
void PassOverColumns(const uint8_t* picture, size_t stride, size_t first, size_t last, size_t block, size_t blocks,
                     uint8_t* out, Emit emit) {
  for (size_t column = first; column < last; column += 16) {
    const size_t width = std::min<size_t>(16, last - column);
    uint8_t columns[16][16 * Stripes];
    GatherColumns<Stripes>(picture, stride, block * 8, column, width, columns);
    emit(columns, Pass{column, width, block, blocks}, out);
  }
}

// Rows are fetched a pass ahead: going down the page a row at a time
// defeats the processor's own guess.
void FetchRows(const uint8_t* picture, size_t stride, size_t column, size_t firstRow, size_t rows) {
  for (size_t row = firstRow; row < firstRow + rows; ++row)
    _mm_prefetch(reinterpret_cast<const char*>(picture + row * stride + column), _MM_HINT_T0);
}

void RotateWide(const uint8_t* picture, size_t stride, size_t blocks, uint8_t* out) {
  const int widest = WidestStripes();
  // 64 byte columns at a time (a cache line of each row), in tiles of 16.
  for (size_t group = 0; group < stride; group += 64) {
    const size_t groupEnd = std::min(stride, group + 64);
    size_t block = 0;
    if (widest == 4) {
      // Eight passes of 64 rows fill 64 bytes of each output line of the
      // group; they are gathered here and each line's 64 bytes written at
      // once, rather than 8 bytes at a time into lines far apart.
      alignas(64) uint8_t gathered[512][64];
      for (; block + 64 <= blocks; block += 64) {
        for (size_t pass = 0; pass < 8; ++pass) {
          const size_t first = block + pass * 8;
          if (first + 16 <= blocks) FetchRows(picture, stride, group, (first + 8) * 8, 64);
          for (size_t column = group; column < groupEnd; column += 16)
            Pass64(picture, stride, column, std::min<size_t>(16, groupEnd - column), first,
                   &gathered[(column - group) * 8][56 - 8 * pass], 64);
        }
        for (size_t line = 0; line < (groupEnd - group) * 8; ++line)
          std::memcpy(out + (group * 8 + line) * blocks + blocks - block - 64, gathered[line], 64);
      }
      for (; block + 8 <= blocks; block += 8)
        for (size_t column = group; column < groupEnd; column += 16)
          Pass64(picture, stride, column, std::min<size_t>(16, groupEnd - column), block,
                 out + column * 8 * blocks + blocks - block - 8, blocks);
    }
    if (widest >= 2)
      for (; block + 4 <= blocks; block += 4) PassOverColumns<2>(picture, stride, group, groupEnd, block, blocks, out, EmitPass32);
    for (; block + 2 <= blocks; block += 2)
      PassOverColumns<1>(picture, stride, group, groupEnd, block, blocks, out, EmitPass16);
    if (block < blocks) { // the last block of 8 rows on its own
      for (size_t c = group; c < groupEnd; ++c) {
        uint64_t rows = 0;
        for (size_t k = 0; k < 8; ++k) rows |= static_cast<uint64_t>(picture[(block * 8 + k) * stride + c]) << (8 * k);
        PutBlockScalar(rows, c, block, blocks, out);
      }
    }
  }
}

#endif

} // namespace

void RotateQuarterTurn(const uint8_t* picture, size_t stride, size_t height, uint8_t* out) {
  const size_t blocks = height / 8;
  if (stride == 0 || blocks == 0) return;
#if defined(__x86_64__) || defined(__i386__)
  RotateWide(picture, stride, blocks, out);
#else
  RotateScalar(picture, stride, blocks, 0, out);
#endif
}

} // namespace quillory
