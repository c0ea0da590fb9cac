#pragma once
// Where a line may break, by the Unicode line breaking rules (UAX #14, as
// ICU implements them): after the spaces that follow a word, after a
// hyphen, between ideographs, never inside a number such as "24.50".
#include <string_view>
#include <vector>

namespace quillory::vellum {

// The offsets (in UTF-16 units) after which a line may break, ascending;
// the last is the text's length. Empty for an empty text.
std::vector<size_t> LineBreakOpportunities(std::u16string_view text);

} // namespace quillory::vellum
