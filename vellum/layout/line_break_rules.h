#pragma once
// The line breaking rules the renderer loads as a plug-in
// ("vellum-line-breaks") with the first paragraph it lays out, so that a
// process that lays out none (a print of plain text) never maps ICU and its
// data. A plain C interface: the break opportunities of a UTF-16 text.
#include <stddef.h>

extern "C" {
// Writes the offsets (in UTF-16 units) after which a line may break,
// ascending, into breaks (room for length + 1 offsets is always enough) and
// returns how many; -1 when the rules cannot be loaded or breaks is too small.
typedef long (*QyLineBreaksFunction)(const char16_t* text, size_t length, size_t* breaks, size_t capacity);
}

namespace quillory::vellum {
inline constexpr const char* kLineBreaksLibrary = "vellum-line-breaks";
} // namespace quillory::vellum
