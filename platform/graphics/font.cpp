// Fonts: fontconfig picks the face file, FreeType renders it one bit per dot.
#include "platform/graphics/font.h"

#include "platform/graphics/font_match.h"
#include "platform/graphics/font_object.h"
#include "platform/text.h"

#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <tuple>

using quillory::graphics::FaceMatch;
using quillory::graphics::GlyphImage;
using quillory::graphics::SizedFace;

namespace {

constexpr int kDefaultEmPixels = 16;
// Slant of a synthesised italic: x += 0.2126 * y, as 16.16 fixed point.
constexpr FT_Fixed kObliqueShear = 0x0366A;
// Sized faces no font uses any more that are kept for the next font asking
// for them (a report changes face and size on every cell).
constexpr size_t kKeptUnusedFaces = 24;

int RoundDiv(int64_t numerator, int64_t denominator) {
  if (denominator <= 0) return 0;
  return static_cast<int>((numerator >= 0 ? numerator + denominator / 2 : numerator - denominator / 2) / denominator);
}

// Opens the face file; null when FreeType cannot load it or it does not scale.
std::shared_ptr<quillory::graphics::FaceFile> OpenFaceFile(const FaceMatch& match) {
  auto file = std::shared_ptr<quillory::graphics::FaceFile>(new (std::nothrow) quillory::graphics::FaceFile);
  if (!file) return nullptr;
  if (FT_Init_FreeType(&file->library) != 0) {
    file->library = nullptr;
    return nullptr;
  }
  if (FT_New_Face(file->library, match.file.c_str(), match.index, &file->face) != 0) {
    file->face = nullptr;
    return nullptr;
  }
  if (!FT_IS_SCALABLE(file->face)) return nullptr;
  return file;
}

// A size of its own on the shared face file.
bool AddSize(SizedFace* sized, std::shared_ptr<quillory::graphics::FaceFile> file) {
  std::lock_guard lock(file->mutex);
  if (FT_New_Size(file->face, &sized->size) != 0) {
    sized->size = nullptr;
    return false;
  }
  sized->face = file->face;
  sized->file = std::move(file);
  return true;
}

// Sets the pixel size from the requested height and derives the line metrics.
void SizeFace(SizedFace* sized, int32_t height) {
  FT_Face face = sized->face;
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
  int em = kDefaultEmPixels;
  if (height < 0) {
    em = height == INT32_MIN ? INT32_MAX : -height;
  } else if (height > 0) {
    em = RoundDiv(static_cast<int64_t>(height) * unitsPerEm, ascentUnits + descentUnits);
  }
  // Keep sizes FreeType and the glyph buffers can handle.
  if (em < 1) em = 1;
  if (em > 4000) em = 4000;
  sized->emPixels = em;
  {
    std::lock_guard lock(sized->file->mutex);
    FT_Activate_Size(sized->size);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
  }
  sized->ascent = RoundDiv(ascentUnits * em, unitsPerEm);
  sized->descent = RoundDiv(descentUnits * em, unitsPerEm);
  sized->underlineOffset = RoundDiv(-static_cast<int64_t>(face->underline_position) * em, unitsPerEm);
  if (sized->underlineOffset < 1) sized->underlineOffset = 1;
  sized->underlineThickness = RoundDiv(static_cast<int64_t>(face->underline_thickness) * em, unitsPerEm);
  if (sized->underlineThickness < 1) sized->underlineThickness = 1;
}

// Every sized face of the process, by face file, size and synthesised
// styles. Fonts hold theirs; the cache keeps the most recently released
// ones as well.
class SizedFaceCache {
public:
  std::shared_ptr<SizedFace> Get(const FaceMatch& match, int32_t height, bool bold, bool italic) {
    const bool synthesiseBold = bold && !match.bold;
    const bool synthesiseItalic = italic && !match.italic;
    Key key{match.file, match.index, height, synthesiseBold, synthesiseItalic};
    std::lock_guard lock(mutex_);
    if (auto found = faces_.find(key); found != faces_.end()) {
      order_.splice(order_.end(), order_, found->second.second);
      return found->second.first;
    }
    auto sized = std::shared_ptr<SizedFace>(new (std::nothrow) SizedFace);
    if (!sized) return nullptr;
    std::shared_ptr<quillory::graphics::FaceFile> file = files_[{match.file, match.index}].lock();
    if (!file) {
      file = OpenFaceFile(match);
      if (!file) return nullptr;
      files_[{match.file, match.index}] = file;
    }
    if (!AddSize(sized.get(), std::move(file))) return nullptr;
    sized->synthesiseBold = synthesiseBold;
    sized->synthesiseItalic = synthesiseItalic;
    SizeFace(sized.get(), height);
    order_.push_back(key);
    faces_.emplace(key, std::make_pair(sized, std::prev(order_.end())));
    Trim();
    return sized;
  }

private:
  using Key = std::tuple<std::string, int, int32_t, bool, bool>;

  // Drops the least recently asked-for faces that no font holds, beyond the
  // ones kept.
  void Trim() {
    size_t unused = 0;
    for (const auto& [key, entry] : faces_)
      if (entry.first.use_count() == 1) ++unused;
    for (auto at = order_.begin(); unused > kKeptUnusedFaces && at != order_.end();) {
      auto found = faces_.find(*at);
      if (found->second.first.use_count() == 1) {
        faces_.erase(found);
        at = order_.erase(at);
        --unused;
      } else {
        ++at;
      }
    }
    for (auto at = files_.begin(); at != files_.end();) at = at->second.expired() ? files_.erase(at) : std::next(at);
  }

  std::mutex mutex_;
  // Face files by file and index, open while a sized face holds them.
  std::map<std::pair<std::string, int>, std::weak_ptr<quillory::graphics::FaceFile>> files_;
  std::list<Key> order_; // least recently asked for first
  std::map<Key, std::pair<std::shared_ptr<SizedFace>, std::list<Key>::iterator>> faces_;
};

SizedFaceCache& Cache() {
  // Never destroyed: fonts may outlive static destruction in a host process.
  static auto* cache = new SizedFaceCache;
  return *cache;
}

std::string FaceNameUtf8(const QyLogFont& description) {
  size_t length = 0;
  while (length < QY_FACE_NAME_LENGTH && description.faceName[length]) ++length;
  return quillory::ToUtf8(std::u16string_view(description.faceName, length));
}

std::shared_ptr<SizedFace> FindFace(const std::string& family, const QyLogFont& description, bool bold, bool italic) {
  FaceMatch match;
  if (!quillory::graphics::MatchFace(family, bold, italic, &match)) return nullptr;
  return Cache().Get(match, description.height, bold, italic);
}

// Finds the font's face for its description and takes the face's metrics;
// false when there is no face at all.
bool FindFontFace(QyFontObject* font) {
  const QyLogFont& description = font->description;
  const bool bold = description.weight >= 600;
  const bool italic = description.italic != 0;
  font->sized = FindFace(FaceNameUtf8(description), description, bold, italic);
  // The default sans-serif face of the system, so text still draws.
  if (!font->sized) font->sized = FindFace("", description, bold, italic);
  if (!font->sized) return false;
  font->ascent = font->sized->ascent;
  font->descent = font->sized->descent;
  font->underlineOffset = font->sized->underlineOffset;
  font->underlineThickness = font->sized->underlineThickness;
  return true;
}

std::unique_ptr<QyFontObject> NewFont(const QyLogFont& description) {
  auto font = std::unique_ptr<QyFontObject>(new (std::nothrow) QyFontObject);
  if (!font) return nullptr;
  font->description = description;
  font->description.faceName[QY_FACE_NAME_LENGTH - 1] = 0;
  return font;
}

std::unique_ptr<QyFontObject> MakeFont(const QyLogFont& description) {
  auto font = NewFont(description);
  if (!font || !FindFontFace(font.get())) return nullptr;
  return font;
}

} // namespace

namespace quillory::graphics {

FaceFile::~FaceFile() {
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
}

SizedFace::~SizedFace() {
  if (file && size) {
    std::lock_guard lock(file->mutex);
    FT_Done_Size(size);
  }
}

const GlyphImage& SizedFace::Glyph(char32_t character, bool* rendered) {
  *rendered = false;
  auto found = glyphs.find(character);
  if (found != glyphs.end()) return found->second;
  GlyphImage& glyph = glyphs[character];
  // The face file's glyph slot and active size are shared with its other sizes.
  std::lock_guard lock(file->mutex);
  FT_Activate_Size(size);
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
  *rendered = true;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.rows == 0 || bitmap.width == 0) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.pitch = static_cast<int>((bitmap.width + 7) / 8);
  glyph.bits.resize(static_cast<size_t>(glyph.pitch) * static_cast<size_t>(glyph.rows));
  const size_t pitch = static_cast<size_t>(glyph.pitch);
  // Dots past the width are cleared, so a row can be ORed in whole.
  const uint8_t lastMask = static_cast<uint8_t>(0xFFu << ((8 - glyph.width % 8) % 8));
  for (int row = 0; row < glyph.rows; ++row) {
    const unsigned char* source =
        bitmap.pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch
                          : bitmap.buffer + static_cast<ptrdiff_t>(glyph.rows - 1 - row) * -bitmap.pitch;
    uint8_t* target = glyph.bits.data() + static_cast<size_t>(row) * pitch;
    std::memcpy(target, source, pitch);
    target[pitch - 1] = static_cast<uint8_t>(target[pitch - 1] & lastMask);
  }
  if (pitch <= 7) {
    glyph.wideRows.resize(static_cast<size_t>(glyph.rows));
    for (int row = 0; row < glyph.rows; ++row) {
      uint64_t value = 0;
      for (size_t i = 0; i < 8; ++i)
        value = (value << 8) | (i < pitch ? glyph.bits[static_cast<size_t>(row) * pitch + i] : 0);
      glyph.wideRows[static_cast<size_t>(row)] = value;
    }
  }
  return glyph;
}

} // namespace quillory::graphics

const GlyphImage& QyFontObject::Lookup(char32_t character) {
  bool rendered = false;
  const GlyphImage* glyph = nullptr;
  {
    std::lock_guard lock(sized->mutex);
    glyph = &sized->Glyph(character, &rendered);
  }
  ++renders;
  if (character < 256)
    latin[character] = glyph;
  else
    others.emplace(character, glyph);
  return *glyph;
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
    auto font = NewFont(description);
    if (font) font->stock = font->deferred = true;
    return font;
  }();
  return stock.get();
}

bool QyFontObject::Ready() {
  if (deferred) std::call_once(found, [this] { FindFontFace(this); });
  return sized != nullptr;
}

int qyGetFontMetrics(QyFont font, int32_t* ascent, int32_t* descent) {
  if (!font || !font->Ready()) return -1;
  if (ascent) *ascent = font->ascent;
  if (descent) *descent = font->descent;
  return 0;
}

int64_t qyGetFontRenderCount(QyFont font) {
  if (!font) return 0;
  std::lock_guard lock(font->mutex);
  return font->renders;
}
