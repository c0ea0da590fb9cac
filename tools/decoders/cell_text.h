#pragma once
// Text as a printer with built-in fixed-pitch fonts prints it: every
// character fills a cell of the printer's character width and line height.
// Characters are drawn with a monospaced face (through the platform
// graphics layer: FreeType and fontconfig) at the cell's height and then
// stretched to the cell's width, so double-width, condensed and square
// cells all come out as the printer would lay them out.
#include "tools/decoders/page_image.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

namespace quillory::decode {

struct CellStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false; // the cell's bottom row is black
};

class CellText {
public:
  CellText();
  ~CellText();
  CellText(const CellText&) = delete;
  CellText& operator=(const CellText&) = delete;

  // ORs one character into the page with the cell's top-left dot at (x, y);
  // the cell is width x height dots. Parts outside the page are dropped.
  void Draw(PageImage* page, int x, int y, int width, int height, char32_t character, CellStyle style = {});

  // Draws a line of characters from (x, y), one cell after another.
  void DrawText(PageImage* page, int x, int y, int width, int height, std::u16string_view text, CellStyle style = {});

  // The characters of single-byte printer text, as the device code page reads them.
  static std::u16string FromPrinterText(std::string_view bytes);

  // Cells larger than this (in either direction) are drawn at this size.
  static constexpr int kMaxCell = 512;

private:
  struct Fonts;
  // The cell's dots, row by row, one byte per dot (1 = black).
  const std::vector<uint8_t>& Glyph(char32_t character, int width, int height, CellStyle style);

  static constexpr std::size_t kCacheBytes = 8u * 1024u * 1024u;

  std::size_t cachedBytes_ = 0;
  std::map<std::tuple<char32_t, int, int, bool, bool, bool>, std::vector<uint8_t>> glyphs_;
};

}  // namespace quillory::decode
