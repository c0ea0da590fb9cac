#pragma once
// The left margin of the small raster printers: one of the offered margin
// texts, in inches, turned into dots.
#include <string_view>

namespace quillory {

// "0", "0.25", "0.5", "0.75" and "1" inch at `dpi` dots per inch, truncated
// toward zero (at 203 dpi: 0, 50, 101, 152, 203). Any other text is no margin.
int MarginOffsetDots(std::u16string_view margin, int dpi);

} // namespace quillory
