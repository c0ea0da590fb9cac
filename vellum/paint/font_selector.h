#pragma once
// Selects fonts on a job through the print manager, skipping the calls when
// the font asked for is the one already selected (a face is looked up and
// loaded on every selection, which is slow).
#include "pressmark/pressmark.h"
#include "vellum/document/document.h"

#include <optional>
#include <string>

namespace quillory::vellum {

class FontSelector {
public:
  explicit FontSelector(PrnJob job) : job_(job) {}
  // PrnSetFont and PrnSetFontOptions for the font (face and size filled in).
  void Select(const FontStyle& font);

private:
  PrnJob job_;
  std::optional<FontStyle> current_;
};

} // namespace quillory::vellum
