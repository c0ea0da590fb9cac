#include "vellum/paint/font_selector.h"

namespace quillory::vellum {

void FontSelector::Select(const FontStyle& font) {
  if (current_ && *current_ == font) return;
  // A driver that lacks the face or the style still draws with what it
  // has: the results are not failures of the report.
  if (!current_ || current_->face != font.face || current_->points != font.points)
    PrnSetFont(job_, font.points, font.face.c_str());
  PrnSetFontOptions(job_, font.italic ? 1 : 0, font.bold ? 1 : 0, font.underline ? 1 : 0);
  current_ = font;
}

} // namespace quillory::vellum
