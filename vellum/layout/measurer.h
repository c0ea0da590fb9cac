#pragma once
// What the layout asks of the printer it lays out for: how wide a text is,
// how tall a line is, how big an image is. The printer's own measurer asks
// the driver; tests give one with a fixed pitch.
#include "vellum/document/document.h"

#include <string>
#include <string_view>

namespace quillory::vellum {

class Measurer {
public:
  virtual ~Measurer() = default;
  // Width of the text in the font, in page units. The font has its face and
  // size filled in.
  virtual int TextWidth(const FontStyle& font, std::u16string_view text) = 0;
  // Height of one line of text in the font.
  virtual int LineHeight(const FontStyle& font) = 0;
  // The image file's own size in dots; false when it cannot be read.
  virtual bool ImageSize(const std::string& path, int* width, int* height) = 0;
};

// The page the layout fills and the sizes it draws with.
struct LayoutSettings {
  int pageWidth = 0;  // printable page, in page units
  int pageHeight = 0;
  // A printer that takes text: page units are characters and lines, rules
  // are drawn with characters, pictures take no room of their own.
  bool characterCells = false;
  int dotsPerInch = 300;
  FontStyle defaultFont{u"Arial", 10};
  int rule = 3;          // thickness of a table border
  int cellPaddingX = 10; // between a cell's border and its content
  int cellPaddingY = 4;
  int sectionGap = 30;   // between the page header, the body and the page footer
  // A roll or endless label stock: a page taller than any sheet. Its footer
  // follows the body instead of standing at the foot of the page, so a short
  // report does not feed metres of blank paper to reach it.
  bool continuous = false;
};

// A page taller than this many inches is taken for a roll.
inline constexpr int kLongestSheetInches = 24;

// Sizes for a graphical printer of the given resolution.
LayoutSettings GraphicalLayout(int pageWidth, int pageHeight, int dotsPerInch);
// Sizes for a printer that takes lines of text.
LayoutSettings CharacterLayout(int charactersPerLine, int linesPerPage);

} // namespace quillory::vellum
