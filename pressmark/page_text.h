#pragma once
// Writing text on the current line, shared by the page layer's functions.
#include "pressmark/page_state.h"

#include <string_view>

namespace quillory {

// Writes text as 8-bit characters in the device code page and advances the
// column by its length; the write's result.
int PrintTextRun(PrnJob job, PagState& state, std::u16string_view text);

} // namespace quillory
