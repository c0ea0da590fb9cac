#pragma once
// C++ conveniences over the platform's text functions, for use inside the
// libraries (never across a boundary).
#include "platform/code_page.h"
#include "platform/types.h"
#include <cstdint>
#include <string>
#include <string_view>

namespace quillory {

// Length of a NUL-terminated wide string (0 for null).
inline size_t WideLength(const WCHAR* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

inline std::u16string_view WideView(const WCHAR* text) { return {text ? text : u"", WideLength(text)}; }

// Wide text to the device's default code page, one byte per character.
inline std::string ToCodePage(std::u16string_view text) {
  std::string out(text.size(), '\0');
  if (!text.empty()) {
    int n = qyWideToCodePage(text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  }
  return out;
}

inline std::u16string FromCodePage(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  if (!text.empty()) {
    int n = qyCodePageToWide(text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  }
  return out;
}

// Appends one code point (up to U+10FFFF) as UTF-16: a surrogate pair
// above U+FFFF.
void AppendUtf16(std::u16string& out, uint32_t codePoint);

// Appends one code point (up to U+10FFFF, not a surrogate) as UTF-8.
void AppendUtf8(std::string& out, uint32_t codePoint);

// UTF-8 <-> UTF-16 (file names and command-line text).
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

} // namespace quillory
