/*
 * Looks a margin text up by exact match in a small table and scales its inches to dots, dropping
 * the fraction.
 */
#include "drivers/common/margin_offset.h"

namespace quillory {

int MarginOffsetDots(std::u16string_view margin, int dpi) {
  struct Choice {
    std::u16string_view text;
    double inches;
  };
  static constexpr Choice kChoices[] = {{u"0", 0.0}, {u"0.25", 0.25}, {u"0.5", 0.5}, {u"0.75", 0.75}, {u"1", 1.0}};
  for (const Choice& choice : kChoices)
    if (margin == choice.text) return static_cast<int>(choice.inches * dpi);
  return 0;
}

} // namespace quillory
