#pragma once
// Measuring text on printers whose built-in fonts give every character the
// same width.
#include "platform/text.h"

namespace quillory {

// Width in dots of the first min(count, length of text) characters at
// `pitch` dots per character; a negative count measures nothing.
inline int FixedPitchWidth(const WCHAR* text, int count, int pitch) {
  const size_t length = WideLength(text);
  const size_t counted = count < 0 ? 0 : (static_cast<size_t>(count) < length ? static_cast<size_t>(count) : length);
  return pitch * static_cast<int>(counted);
}

} // namespace quillory
