#include "tools/decoders/cell_text.h"

#include "platform/graphics/graphics.h"
#include "platform/graphics/owned_handles.h"
#include "platform/text.h"

#include <algorithm>
#include <mutex>

namespace quillory::decode {
namespace {

constexpr char16_t kFace[] = u"Liberation Mono";

struct FontDeleter {
  void operator()(QyFontObject* font) const { qyDeleteFont(font); }
};
using OwnedFont = std::unique_ptr<QyFontObject, FontDeleter>;

}  // namespace

// One font per cell height and style, made on first use and kept for the
// life of the process: finding and loading a face costs far more than
// decoding a stream, and a preview uses only a handful of sizes.
struct CellText::Fonts {
  static QyFont For(int height, const CellStyle& style) {
    static std::mutex mutex;
    static std::map<std::tuple<int, bool, bool>, OwnedFont> byKey;
    std::lock_guard lock(mutex);
    const auto key = std::make_tuple(height, style.bold, style.italic);
    auto it = byKey.find(key);
    if (it != byKey.end()) return it->second.get();
    QyLogFont description{};
    description.height = height;  // the cell height: ascent + descent
    description.weight = style.bold ? QY_FW_BOLD : QY_FW_NORMAL;
    description.italic = style.italic ? 1 : 0;
    std::copy(std::begin(kFace), std::end(kFace), description.faceName);
    return byKey.emplace(key, OwnedFont(qyCreateFont(&description))).first->second.get();
  }
};

CellText::CellText() = default;
CellText::~CellText() = default;

std::u16string CellText::FromPrinterText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  // One byte at a time, so a byte the code page lacks becomes one
  // replacement character instead of ending the text.
  for (char byte : bytes) {
    const std::u16string one = FromCodePage(std::string_view(&byte, 1));
    text.push_back(one.size() == 1 ? one[0] : u'\uFFFD');
  }
  return text;
}

const std::vector<uint8_t>& CellText::Glyph(char32_t character, int width, int height, CellStyle style) {
  const auto key = std::make_tuple(character, width, height, style.bold, style.italic, style.underline);
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;
  std::vector<uint8_t> cell(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);

  QyFont font = Fonts::For(height, style);
  OwnedContext context(qyCreateCompatibleDC(nullptr));
  char16_t units[3] = {};
  int count = 1;
  if (character >= 0x10000) {
    units[0] = static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<char16_t>(character);
  }
  int32_t natural = 0, ignored = 0;
  if (font && context) {
    qySelectFont(context.get(), font);
    qyGetTextExtent(context.get(), u"M", 1, &natural, &ignored);
  }
  if (natural > 0 && character != U' ') {
    // Drawn at the face's own width, then stretched into the cell.
    OwnedBitmap drawn(qyCreateBitmap(natural, height, 1, 1));
    OwnedBitmap fitted(qyCreateBitmap(width, height, 1, 1));
    OwnedContext target(qyCreateCompatibleDC(nullptr));
    if (drawn && fitted && target) {
      qySelectBitmap(context.get(), drawn.get());
      const QyRect rect{0, 0, natural, height};
      qyDrawText(context.get(), units, count, &rect);
      qySelectBitmap(target.get(), fitted.get());
      qyStretchBlt(target.get(), 0, 0, width, height, context.get(), 0, 0, natural, height, QY_SRCCOPY);
      for (int row = 0; row < height; ++row) {
        const uint8_t* bits = qyBitmapRow(fitted.get(), row);
        for (int col = 0; col < width; ++col)
          cell[static_cast<std::size_t>(row) * width + col] = (bits[col / 8] >> (7 - col % 8)) & 1;
      }
      qySelectBitmap(context.get(), nullptr);
      qySelectBitmap(target.get(), nullptr);
    }
  }
  if (context) qySelectFont(context.get(), nullptr);
  if (style.underline) std::fill(cell.end() - width, cell.end(), 1);
  // Many large cells would hold on to a lot of memory: start over then.
  if (cachedBytes_ + cell.size() > kCacheBytes) {
    glyphs_.clear();
    cachedBytes_ = 0;
  }
  cachedBytes_ += cell.size();
  return glyphs_.emplace(key, std::move(cell)).first->second;
}

void CellText::Draw(PageImage* page, int x, int y, int width, int height, char32_t character, CellStyle style) {
  width = std::min(width, kMaxCell);
  height = std::min(height, kMaxCell);
  if (width < 1 || height < 1) return;
  if (x >= page->width || y >= page->height || x + width <= 0 || y + height <= 0) return;
  const std::vector<uint8_t>& cell = Glyph(character, width, height, style);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      if (cell[static_cast<std::size_t>(row) * width + col]) page->SetDot(x + col, y + row);
}

void CellText::DrawText(PageImage* page, int x, int y, int width, int height, std::u16string_view text,
                        CellStyle style) {
  for (std::size_t i = 0; i < text.size(); ++i)
    Draw(page, x + static_cast<int>(i) * width, y, width, height, text[i], style);
}

}  // namespace quillory::decode
