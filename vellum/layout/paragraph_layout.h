#pragma once
// Breaks a paragraph into lines no wider than the room it has: lines break
// at spaces, a word wider than a whole line is cut where it fills the line,
// and each line is aligned left, centred or right. Spaces where a line
// wraps are dropped; spaces at the start of a paragraph or after a forced
// line break are kept (indentation).
#include "vellum/document/document.h"
#include "vellum/layout/display_list.h"
#include "vellum/layout/measurer.h"

#include <functional>
#include <vector>

namespace quillory::vellum {

// One line: its height and its pieces of text, each placed at its own x
// (absolute) and at a y counted from the top of the line.
struct LineBox {
  int height = 0;
  std::vector<TextItem> items;
};

// The face and size of the style, filled from the default where it has
// none; sizes are held to what a page can hold.
FontStyle ResolveFont(const FontStyle& style, const FontStyle& defaultFont);

// Lays the paragraph out at [x, x + width) and hands each line to `line` in
// order. A paragraph without text gives one empty line as tall as its font.
void LayoutParagraph(const Paragraph& paragraph, int x, int width, int pageNumber, const FontStyle& defaultFont,
                     Measurer& measurer, const std::function<void(LineBox&&)>& line);

} // namespace quillory::vellum
