#pragma once
// The object behind a QyFont handle (internal to the graphics library): a
// face at one size, shared by every font of the process made with the same
// face file, size and synthesised styles, and the glyphs rendered from it.
#include "platform/graphics/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quillory::graphics {

// One rendered glyph, one bit per dot, most significant bit leftmost; the
// bits past the width in a row's last byte are 0.
struct GlyphImage {
  int left = 0;    // from the pen position to the first column
  int top = 0;     // from the baseline up to the first row
  int width = 0;   // dots
  int rows = 0;
  int pitch = 0;   // bytes per row of bits
  int advance = 0; // dots the pen moves on
  std::vector<uint8_t> bits;
  // For glyphs up to 56 dots wide: each row's bits as one number, the
  // leftmost dot in the most significant bit.
  std::vector<uint64_t> wideRows;
};

// A face file opened once with FreeType, shared by every size made of it.
struct FaceFile {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // Guards the FreeType face, its sizes and its glyph slot.
  std::mutex mutex;

  FaceFile() = default;
  FaceFile(const FaceFile&) = delete;
  FaceFile& operator=(const FaceFile&) = delete;
  ~FaceFile();
};

// A face at one pixel size (a FreeType size of the shared face file), with
// its line metrics and every glyph rendered from it so far.
struct SizedFace {
  std::shared_ptr<FaceFile> file;
  FT_Face face = nullptr; // the file's
  FT_Size size = nullptr; // this face's own, made active for each glyph
  int emPixels = 0;
  int ascent = 0;
  int descent = 0;
  int underlineOffset = 0; // dots below the baseline of the underline's top row
  int underlineThickness = 1;
  bool synthesiseBold = false;
  bool synthesiseItalic = false;

  // Guards the glyphs: fonts on several threads share them.
  std::mutex mutex;
  // Node-based, so a glyph's address stays put while others are added.
  std::unordered_map<char32_t, GlyphImage> glyphs;

  SizedFace() = default;
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;
  ~SizedFace();
  // The glyph for a character, rendered on first use; rendered is set when
  // FreeType rendered it now. Call with mutex held.
  const GlyphImage& Glyph(char32_t character, bool* rendered);
};

} // namespace quillory::graphics

struct QyFontObject {
  QyLogFont description{};
  bool stock = false;
  // The stock font finds its face when it is first used, not when the
  // first context is made: most contexts select a font of their own.
  bool deferred = false;
  std::once_flag found;
  // True when the font has its face (found now for a deferred one).
  bool Ready();
  std::shared_ptr<quillory::graphics::SizedFace> sized;
  int ascent = 0;
  int descent = 0;
  int underlineOffset = 0;
  int underlineThickness = 1;

  // Guards the lookups below: the stock font is shared by every context.
  std::mutex mutex;
  // The glyphs this font has used, found without a hash for Latin-1.
  std::array<const quillory::graphics::GlyphImage*, 256> latin{};
  std::unordered_map<char32_t, const quillory::graphics::GlyphImage*> others;
  int64_t renders = 0; // distinct glyphs this font has taken from its face

  // The glyph for a character; call with mutex held.
  const quillory::graphics::GlyphImage& Glyph(char32_t character) {
    if (character < 256) {
      if (const auto* known = latin[character]) return *known;
    } else if (auto found = others.find(character); found != others.end()) {
      return *found->second;
    }
    return Lookup(character);
  }

private:
  const quillory::graphics::GlyphImage& Lookup(char32_t character);
};
