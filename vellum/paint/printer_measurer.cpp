/*
 * Measures text, lines and images for the layout by asking the print manager, and keeps the
 * answers for fonts, images and short texts. Each font gets an index on first use, and its height,
 * allowance and widths are stored under that index. Widths and heights depend on the font current
 * on the job, so the shared selector runs before either query. The character measurer needs no job
 * and works from the text alone.
 */
#include "vellum/paint/printer_measurer.h"

#include "platform/text.h"

#include <algorithm>

namespace quillory::vellum {

namespace {
// Short texts (words) are remembered; the memory they take is bounded.
constexpr size_t kCachedTextLength = 48;
constexpr size_t kMaxCachedWidths = 200000;
constexpr size_t kMaxCachedImages = 256;
} // namespace

// The four vectors grow together and fonts are never removed, so an index returned here stays good
// in each of them.
int PrinterMeasurer::FontIndex(const FontStyle& font) {
  for (size_t i = 0; i < knownFonts_.size(); ++i)
    if (knownFonts_[i] == font) return static_cast<int>(i);
  knownFonts_.push_back(font);
  lineHeights_.push_back(-1);
  allowances_.push_back(-1);
  widths_.emplace_back();
  return static_cast<int>(knownFonts_.size() - 1);
}

int PrinterMeasurer::TextWidth(const FontStyle& font, std::u16string_view text) {
  if (text.empty()) return 0;
  const int index = FontIndex(font);
  auto& cache = widths_[static_cast<size_t>(index)];
  const bool cacheable = text.size() <= kCachedTextLength;
  std::u16string key(text);
  if (cacheable) {
    if (auto found = cache.find(key); found != cache.end()) return found->second;
  }
  // With an allowance of 3, a word reported as 43 wide counts as 40.
  const int width = std::max(0, Measure(font, key) - Allowance(static_cast<size_t>(index)));
  if (cacheable) {
    if (cachedWidths_ >= kMaxCachedWidths) {
      // The maps are emptied but stay in the vector, so the reference cache still holds for the
      // insert below.
      for (auto& c : widths_) c.clear();
      cachedWidths_ = 0;
    }
    cache.emplace(std::move(key), width);
    ++cachedWidths_;
  }
  return width;
}

int PrinterMeasurer::Measure(const FontStyle& font, std::u16string_view text) {
  fonts_.Select(font);
  const std::u16string terminated(text);
  int width = 0;
  if (PrnGetCharsWidth(job_, terminated.c_str(), static_cast<int>(terminated.size()), &width) != PRN_OK) return 0;
  return std::max(0, width);
}

int PrinterMeasurer::Allowance(size_t index) {
  int& allowance = allowances_[index];
  if (allowance < 0) {
    // One letter measures its advance plus the allowance, two letters twice
    // the advance plus the allowance.
    const FontStyle font = knownFonts_[index];
    // If "n" reports 13 and "nn" 23, the advance is 10 and the allowance 2 * 13 - 23 = 3. Failed
    // queries give 0, which is kept, so the font is not probed again.
    allowance = std::max(0, 2 * Measure(font, u"n") - Measure(font, u"nn"));
  }
  return allowance;
}

int PrinterMeasurer::LineHeight(const FontStyle& font) {
  const int index = FontIndex(font);
  int& height = lineHeights_[static_cast<size_t>(index)];
  if (height < 0) {
    fonts_.Select(font);
    int h = 0;
    // A driver that cannot tell gets lines of a sixth of its point size in
    // tenths of an inch, about what a printer's own font takes.
    if (PrnGetCharHeight(job_, &h) != PRN_OK || h <= 0) h = std::max(1, font.points * 4);
    height = h;
  }
  return height;
}

bool PrinterMeasurer::ImageSize(const std::string& path, int* width, int* height) {
  auto found = imageSizes_.find(path);
  if (found == imageSizes_.end()) {
    std::pair<int, int> size{0, 0};
    PrnImageSpec spec{};
    std::u16string wide = FromUtf8(path);
    // Strictly shorter, so the zeroed spec keeps a terminator after the path.
    if (wide.size() < std::size(spec.fileName)) {
      spec.size = sizeof spec;
      std::copy(wide.begin(), wide.end(), spec.fileName);
      spec.width = -1;
      spec.height = -1;
      spec.flags = PRN_IMAGE_MEASURE_ONLY;
      if (PrnPrintImage(job_, &spec) == PRN_OK) size = {spec.width, spec.height};
    }
    // Emptied before the insert, so found stays valid for the reads below.
    if (imageSizes_.size() >= kMaxCachedImages) imageSizes_.clear();
    found = imageSizes_.emplace(path, size).first;
  }
  *width = found->second.first;
  *height = found->second.second;
  return *width > 0 && *height > 0;
}

int CharacterMeasurer::TextWidth(const FontStyle&, std::u16string_view text) {
  int columns = 0;
  for (char16_t c : text)
    if (c < 0xDC00 || c > 0xDFFF) ++columns; // a surrogate pair is one character
  return columns;
}

} // namespace quillory::vellum
