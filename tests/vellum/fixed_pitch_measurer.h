#pragma once
// A measurer with a fixed pitch for layout tests: every character is
// `pitch` units wide, a line is twice the font's point size tall, images
// have the sizes the test gives them.
#include "vellum/layout/display_list.h"
#include "vellum/layout/measurer.h"

#include <map>
#include <string>
#include <vector>

namespace quillory::test {

class FixedPitchMeasurer : public vellum::Measurer {
public:
  explicit FixedPitchMeasurer(int pitch = 10) : pitch_(pitch) {}
  int TextWidth(const vellum::FontStyle&, std::u16string_view text) override {
    return pitch_ * static_cast<int>(text.size());
  }
  int LineHeight(const vellum::FontStyle& font) override { return 2 * font.points; }
  bool ImageSize(const std::string& path, int* width, int* height) override {
    auto found = images.find(path);
    if (found == images.end()) return false;
    *width = found->second.first;
    *height = found->second.second;
    return true;
  }
  std::map<std::string, std::pair<int, int>> images;

private:
  int pitch_;
};

// Keeps every page it is handed.
class PageCollector : public vellum::PageSink {
public:
  int Emit(const vellum::Page& page) override {
    pages.push_back(page);
    return 0;
  }
  std::vector<vellum::Page> pages;
};

} // namespace quillory::test
