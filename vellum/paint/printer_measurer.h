#pragma once
// Measures for the layout on a graphical printer by asking its driver
// through the print manager: text widths and line heights in the driver's
// own fonts, image sizes through the image decoder. Answers are kept, so a
// word or an image is measured once.
#include "pressmark/pressmark.h"
#include "vellum/layout/measurer.h"
#include "vellum/paint/font_selector.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillory::vellum {

class PrinterMeasurer : public Measurer {
public:
  PrinterMeasurer(PrnJob job, FontSelector& fonts) : job_(job), fonts_(fonts) {}

  int TextWidth(const FontStyle& font, std::u16string_view text) override;
  int LineHeight(const FontStyle& font) override;
  bool ImageSize(const std::string& path, int* width, int* height) override;

private:
  int FontIndex(const FontStyle& font);
  int Measure(const FontStyle& font, std::u16string_view text);
  // What the driver adds to every width it reports in the font (some add
  // room for an italic's slant): the layout measures a line in pieces, and
  // the allowance belongs once to each piece drawn, not to every word.
  int Allowance(size_t index);

  PrnJob job_;
  FontSelector& fonts_;
  std::vector<FontStyle> knownFonts_;
  std::vector<int> lineHeights_;
  std::vector<int> allowances_; // by font index; -1 until measured
  std::vector<std::unordered_map<std::u16string, int>> widths_; // by font index
  size_t cachedWidths_ = 0;
  std::map<std::string, std::pair<int, int>> imageSizes_; // a missing image as (0, 0)
};

// Measures on a printer that takes lines of text: a character is one column,
// a line is one line.
class CharacterMeasurer : public Measurer {
public:
  int TextWidth(const FontStyle& font, std::u16string_view text) override;
  int LineHeight(const FontStyle&) override { return 1; }
  bool ImageSize(const std::string&, int*, int*) override { return false; }
};

} // namespace quillory::vellum
