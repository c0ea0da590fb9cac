#include "vellum/layout/measurer.h"

#include <algorithm>

namespace quillory::vellum {

LayoutSettings GraphicalLayout(int pageWidth, int pageHeight, int dotsPerInch) {
  LayoutSettings s;
  s.pageWidth = pageWidth;
  s.pageHeight = pageHeight;
  s.characterCells = false;
  s.dotsPerInch = dotsPerInch > 0 ? dotsPerInch : 300;
  // A rule of about 1/100 inch, cell padding of about 1/30 and 1/75 inch,
  // and a sixth of an inch between the header, the body and the footer.
  s.rule = std::max(2, s.dotsPerInch / 100);
  s.cellPaddingX = std::max(2, s.dotsPerInch / 30);
  s.cellPaddingY = std::max(1, s.dotsPerInch / 75);
  s.sectionGap = s.dotsPerInch / 6;
  s.continuous = pageHeight > kLongestSheetInches * s.dotsPerInch;
  return s;
}

LayoutSettings CharacterLayout(int charactersPerLine, int linesPerPage) {
  LayoutSettings s;
  s.pageWidth = charactersPerLine;
  s.pageHeight = linesPerPage;
  s.characterCells = true;
  s.dotsPerInch = 0;
  // Rules are lines of "-" and "|"; a space pads a cell's text from them;
  // an empty line parts the header and footer from the body.
  s.rule = 1;
  s.cellPaddingX = 1;
  s.cellPaddingY = 0;
  s.sectionGap = 1;
  s.continuous = linesPerPage > kLongestSheetInches * 6; // six lines an inch
  return s;
}

} // namespace quillory::vellum
