// Measuring and drawing text with the context's font.
#include "platform/graphics/context_object.h"
#include "platform/graphics/drawing.h"
#include "platform/graphics/font_object.h"
#include "platform/graphics/surface.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>

using quillory::graphics::GlyphImage;
using quillory::graphics::Surface;

namespace {

// A negative count means the text is NUL-terminated. Otherwise count is an upper limit and a NUL
// still ends the text early: "ab" with a count of 5 gives 2.
size_t TextLength(const WCHAR* text, int count) {
  if (count >= 0) {
    size_t n = 0;
    while (n < static_cast<size_t>(count) && text[n]) ++n;
    return n;
  }
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Calls visit(codePoint) for each character; unpaired surrogates become
// U+FFFD.
template <typename Visit>
void ForEachCharacter(const WCHAR* text, size_t length, Visit visit) {
  for (size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. The extra increment steps over the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    visit(c);
  }
}

// Half-open: the dots at right and bottom lie outside.
struct Clip {
  int64_t left, top, right, bottom;
};

// ORs the glyph's black dots into the bitmap with its top-left dot at (x, y),
// inside clip (already within the bitmap). A glyph that lies across the clip
// in a one-bit bitmap is ORed in a byte row at a time, shifted to the dot
// position; the bits past a glyph row's width are always 0.
void PaintGlyph(const Surface& surface, const GlyphImage& glyph, int64_t x, int64_t y, const Clip& clip) {
  // Only glyph rows inside the clip are visited: with y = -3 and clip.top = 0 painting starts at
  // glyph row 3. Both byte-wise paths below depend on this, as they make no further vertical test.
  const int firstRow = static_cast<int>(std::max<int64_t>(0, clip.top - y));
  const int endRow = static_cast<int>(std::min<int64_t>(glyph.rows, clip.bottom - y));
  if (firstRow >= endRow) return;
  const size_t pitch = static_cast<size_t>(glyph.pitch);
  // The whole glyph width must lie inside the clip here, because whole bytes are ORed without
  // testing single dots.
  if (surface.mono() && x >= clip.left && x + glyph.width <= clip.right) {
    const unsigned shift = static_cast<unsigned>(x & 7);
    const size_t firstByte = static_cast<size_t>(x >> 3);
    // The glyph's dots cover this many bytes of the row: pitch or pitch + 1.
    const size_t span = (shift + static_cast<size_t>(glyph.width) + 7) >> 3;
    const size_t rowBytes = static_cast<size_t>(surface.bitmap->rowBytes);
    // The word path reads and writes eight bytes, so they must all lie within the bitmap row; near
    // the right edge the byte loop below takes over.
    if (!glyph.wideRows.empty() && firstByte + 8 <= rowBytes) {
      // The row's dots fit in one 64-bit word of the page.
      for (int row = firstRow; row < endRow; ++row) {
        uint8_t* out = surface.Row(static_cast<int>(y + row)) + firstByte;
        uint64_t page;
        std::memcpy(&page, out, sizeof page);
        // The leftmost dot is the word's top bit, so a right shift moves the dots to the right. On
        // a little-endian machine the bytes are then swapped, so that the leftmost dots land in
        // the first byte in memory.
        const uint64_t dots = glyph.wideRows[static_cast<size_t>(row)] >> shift;
        if constexpr (std::endian::native == std::endian::little)
          page |= __builtin_bswap64(dots);
        else
          page |= dots;
        std::memcpy(out, &page, sizeof page);
      }
      return;
    }
    for (int row = firstRow; row < endRow; ++row) {
      const uint8_t* bits = glyph.bits.data() + static_cast<size_t>(row) * pitch;
      uint8_t* out = surface.Row(static_cast<int>(y + row)) + firstByte;
      if (shift == 0) {
        for (size_t i = 0; i < pitch; ++i) out[i] = static_cast<uint8_t>(out[i] | bits[i]);
        continue;
      }
      // The bits shifted out of one byte go into the next: with shift 3, a glyph byte 0xFF puts
      // 0x1F here and carries 0xE0.
      unsigned carry = 0;
      for (size_t i = 0; i < pitch; ++i) {
        out[i] = static_cast<uint8_t>(out[i] | carry | (bits[i] >> shift));
        carry = (static_cast<unsigned>(bits[i]) << (8 - shift)) & 0xFFu;
      }
      // The extra byte is touched only when dots reach it, since it may lie past the row's end. A
      // glyph 6 dots wide with pitch 1 needs one byte at shift 1, but two at shift 3.
      if (span > pitch) out[pitch] = static_cast<uint8_t>(out[pitch] | carry);
    }
    return;
  }
  // Dot by dot, for 24-bit bitmaps and for glyphs cut by the left or right edge of the clip.
  for (int row = firstRow; row < endRow; ++row) {
    const int64_t py = y + row;
    const uint8_t* bits = glyph.bits.data() + static_cast<size_t>(row) * pitch;
    for (size_t byteIndex = 0; byteIndex < pitch; ++byteIndex) {
      const uint8_t value = bits[byteIndex];
      if (!value) continue;
      const int64_t px = x + static_cast<int64_t>(byteIndex) * 8;
      for (int bit = 0; bit < 8; ++bit) {
        if (!(value & (0x80 >> bit))) continue;
        const int64_t dotX = px + bit;
        if (dotX < clip.left || dotX >= clip.right) continue;
        surface.SetColor(static_cast<int>(dotX), static_cast<int>(py), QY_BLACK);
      }
    }
  }
}

} // namespace

// Adds up the advances of all characters as a single line; the height is the font's ascent plus
// descent whatever the text is. Either output pointer may be null, and a width beyond INT32_MAX is
// capped.
int qyGetTextExtent(QyDC dc, const WCHAR* text, int count, int32_t* width, int32_t* height) {
  if (!dc || !dc->font || !dc->font->Ready() || !text) return -1;
  QyFontObject* font = dc->font;
  const size_t length = TextLength(text, count);
  int64_t total = 0;
  {
    std::lock_guard lock(font->mutex);
    ForEachCharacter(text, length, [&](char32_t c) { total += font->Glyph(c).advance; });
  }
  if (width) *width = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  if (height) *height = font->ascent + font->descent;
  return 0;
}

// Paints the background, then the glyphs from left to right, then the underline. The background is
// painted even when the text is empty.
int qyDrawText(QyDC dc, const WCHAR* text, int count, const QyRect* rect) {
  if (!dc || !dc->font || !dc->font->Ready() || !text || !rect) return -1;
  if (!dc->bitmap) return 0;
  Surface surface(dc->bitmap);
  QyFontObject* font = dc->font;
  // The opaque background covers the whole rectangle; text is clipped to it.
  surface.FillRect(rect->left, rect->top, rect->right, rect->bottom, QY_WHITE);
  // PaintGlyph and the underline use these edges as bitmap coordinates, so they are clamped to the
  // bitmap. A reversed rectangle ends up empty and returns below.
  const Clip clip{std::clamp<int64_t>(rect->left, 0, surface.width()), std::clamp<int64_t>(rect->top, 0, surface.height()),
                  std::clamp<int64_t>(rect->right, 0, surface.width()),
                  std::clamp<int64_t>(rect->bottom, 0, surface.height())};
  if (clip.left >= clip.right || clip.top >= clip.bottom) return 0;
  const size_t length = TextLength(text, count);
  const int64_t baseline = static_cast<int64_t>(rect->top) + font->ascent;
  int64_t pen = rect->left;
  {
    // Held through the painting as well, because glyph is a reference obtained from the shared
    // font.
    std::lock_guard lock(font->mutex);
    ForEachCharacter(text, length, [&](char32_t c) {
      const GlyphImage& glyph = font->Glyph(c);
      // A glyph starting at or beyond the right edge is skipped, but pen still advances, as the
      // underline needs its final position.
      if (pen + glyph.left < clip.right && !glyph.bits.empty())
        PaintGlyph(surface, glyph, pen + glyph.left, baseline - glyph.top, clip);
      pen += glyph.advance;
    });
  }
  if (font->description.underline) {
    // With baseline 20, offset 2 and thickness 1, only row 22 is drawn. The line runs from the
    // clip's left edge to pen, cut at the right edge.
    const int64_t top = baseline + font->underlineOffset;
    for (int64_t y = std::max(top, clip.top); y < std::min(top + font->underlineThickness, clip.bottom); ++y)
      surface.FillSpan(static_cast<int>(y), static_cast<int>(clip.left),
                       static_cast<int>(std::clamp<int64_t>(pen, clip.left, clip.right)), QY_BLACK);
  }
  return 0;
}
