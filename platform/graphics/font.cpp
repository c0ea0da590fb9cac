// Fonts: fontconfig picks the face file, FreeType renders it one bit per dot.
#include "platform/graphics/font.h"

#include "platform/graphics/font_match.h"
#include "platform/graphics/font_object.h"
#include "platform/text.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

using quillory::graphics::FaceMatch;
using quillory::graphics::GlyphImage;

namespace {

constexpr int kDefaultEmPixels = 16;
// Slant of a synthesised italic: x += 0.2126 * y, as 16.16 fixed point.
constexpr FT_Fixed kObliqueShear = 0x0366A;

int RoundDiv(int64_t numerator, int64_t denominator) {
  if (denominator <= 0) return 0;
  return static_cast<int>((numerator >= 0 ? numerator + denominator / 2 : numerator - denominator / 2) / denominator);
}

// Opens the matched face; false when FreeType cannot load it.
bool OpenFace(QyFontObject* font, const FaceMatch& match) {
  if (FT_New_Face(font->library, match.file.c_str(), match.index, &font->face) != 0) {
    font->face = nullptr;
    return false;
  }
  if (!FT_IS_SCALABLE(font->face)) {
    FT_Done_Face(font->face);
    font->face = nullptr;
    return false;
  }
  return true;
}

// Sets the pixel size from the requested height and derives the line metrics.
void SizeFace(QyFontObject* font) {
  FT_Face face = font->face;
  const int unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  int64_t ascentUnits = face->ascender, descentUnits = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascentUnits = os2->usWinAscent;
    descentUnits = os2->usWinDescent;
  }
  if (ascentUnits + descentUnits <= 0) {
    ascentUnits = unitsPerEm * 4 / 5;
    descentUnits = unitsPerEm / 5;
  }
  int32_t height = font->description.height;
  int em = kDefaultEmPixels;
  if (height < 0) {
    em = height == INT32_MIN ? INT32_MAX : -height;
  } else if (height > 0) {
    em = RoundDiv(static_cast<int64_t>(height) * unitsPerEm, ascentUnits + descentUnits);
  }
  // Keep sizes FreeType and the glyph buffers can handle.
  if (em < 1) em = 1;
  if (em > 4000) em = 4000;
  font->emPixels = em;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
  font->ascent = RoundDiv(ascentUnits * em, unitsPerEm);
  font->descent = RoundDiv(descentUnits * em, unitsPerEm);
  font->underlineOffset = RoundDiv(-static_cast<int64_t>(face->underline_position) * em, unitsPerEm);
  if (font->underlineOffset < 1) font->underlineOffset = 1;
  font->underlineThickness = RoundDiv(static_cast<int64_t>(face->underline_thickness) * em, unitsPerEm);
  if (font->underlineThickness < 1) font->underlineThickness = 1;
}

std::string FaceNameUtf8(const QyLogFont& description) {
  size_t length = 0;
  while (length < QY_FACE_NAME_LENGTH && description.faceName[length]) ++length;
  return quillory::ToUtf8(std::u16string_view(description.faceName, length));
}

std::unique_ptr<QyFontObject> MakeFont(const QyLogFont& description) {
  auto font = std::unique_ptr<QyFontObject>(new (std::nothrow) QyFontObject);
  if (!font) return nullptr;
  font->description = description;
  font->description.faceName[QY_FACE_NAME_LENGTH - 1] = 0;
  if (FT_Init_FreeType(&font->library) != 0) {
    font->library = nullptr;
    return nullptr;
  }
  const bool bold = description.weight >= 600;
  const bool italic = description.italic != 0;
  FaceMatch match;
  bool opened = quillory::graphics::MatchFace(FaceNameUtf8(font->description), bold, italic, &match) &&
                OpenFace(font.get(), match);
  if (!opened) {
    // The default sans-serif face of the system, so text still draws.
    opened = quillory::graphics::MatchFace("", bold, italic, &match) && OpenFace(font.get(), match);
  }
  if (!opened) return nullptr;
  font->synthesiseBold = bold && !match.bold;
  font->synthesiseItalic = italic && !match.italic;
  SizeFace(font.get());
  return font;
}

} // namespace

QyFontObject::~QyFontObject() {
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
}

const GlyphImage& QyFontObject::Glyph(char32_t character) {
  auto found = glyphs.find(character);
  if (found != glyphs.end()) return found->second;
  GlyphImage& glyph = glyphs[character];
  const FT_UInt index = FT_Get_Char_Index(face, character);
  FT_Int32 flags = FT_LOAD_TARGET_MONO;
  if (synthesiseBold || synthesiseItalic) flags |= FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(face, index, flags) != 0) return glyph;
  FT_GlyphSlot slot = face->glyph;
  FT_Pos advance = slot->advance.x;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (synthesiseBold) {
      FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
      FT_Outline_Embolden(&slot->outline, strength);
      advance += strength;
    }
    if (synthesiseItalic) {
      FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  glyph.advance = static_cast<int>((advance + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
  ++renders;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.rows == 0 || bitmap.width == 0) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.pitch = static_cast<int>((bitmap.width + 7) / 8);
  glyph.bits.resize(static_cast<size_t>(glyph.pitch) * static_cast<size_t>(glyph.rows));
  for (int row = 0; row < glyph.rows; ++row) {
    const unsigned char* source =
        bitmap.pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch
                          : bitmap.buffer + static_cast<ptrdiff_t>(glyph.rows - 1 - row) * -bitmap.pitch;
    std::memcpy(glyph.bits.data() + static_cast<size_t>(row) * static_cast<size_t>(glyph.pitch), source,
                static_cast<size_t>(glyph.pitch));
  }
  return glyph;
}

int32_t qyFontHeightForTenths(int tenths) {
  // tenths * 96 / 720, rounded half away from zero, made negative (em height).
  int64_t product = static_cast<int64_t>(tenths) * 96;
  int64_t rounded = product >= 0 ? (product + 360) / 720 : (product - 360) / 720;
  return static_cast<int32_t>(-rounded);
}

QyFont qyCreateFont(const QyLogFont* description) {
  if (!description) return nullptr;
  return MakeFont(*description).release();
}

int qyGetFontDescription(QyFont font, QyLogFont* description) {
  if (!font || !description) return -1;
  *description = font->description;
  return 0;
}

void qyDeleteFont(QyFont font) {
  if (!font || font->stock) return;
  std::unique_ptr<QyFontObject> owner(font);
}

QyFont qyGetStockFont(void) {
  static const std::unique_ptr<QyFontObject> stock = [] {
    QyLogFont description{};
    description.height = -kDefaultEmPixels;
    description.weight = QY_FW_NORMAL;
    auto font = MakeFont(description);
    if (font) font->stock = true;
    return font;
  }();
  return stock.get();
}

int qyGetFontMetrics(QyFont font, int32_t* ascent, int32_t* descent) {
  if (!font) return -1;
  if (ascent) *ascent = font->ascent;
  if (descent) *descent = font->descent;
  return 0;
}

int64_t qyGetFontRenderCount(QyFont font) {
  if (!font) return 0;
  std::lock_guard lock(font->mutex);
  return font->renders;
}
