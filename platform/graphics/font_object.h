#pragma once
// The object behind a QyFont handle (internal to the graphics library): a
// FreeType face at one size and the glyphs rendered from it so far.
#include "platform/graphics/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quillory::graphics {

// One rendered glyph, one bit per dot, most significant bit leftmost.
struct GlyphImage {
  int left = 0;    // from the pen position to the first column
  int top = 0;     // from the baseline up to the first row
  int width = 0;   // dots
  int rows = 0;
  int pitch = 0;   // bytes per row of bits
  int advance = 0; // dots the pen moves on
  std::vector<uint8_t> bits;
};

} // namespace quillory::graphics

struct QyFontObject {
  QyLogFont description{};
  bool stock = false;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int emPixels = 0;
  int ascent = 0;
  int descent = 0;
  int underlineOffset = 0;    // dots below the baseline of the underline's top row
  int underlineThickness = 1;
  bool synthesiseBold = false;
  bool synthesiseItalic = false;

  // Guards the glyph cache: the stock font is shared by every context.
  std::mutex mutex;
  std::unordered_map<char32_t, quillory::graphics::GlyphImage> glyphs;
  int64_t renders = 0;

  ~QyFontObject();
  // The glyph for a character, rendered on first use; call with mutex held.
  const quillory::graphics::GlyphImage& Glyph(char32_t character);
};
