#pragma once
// Helpers for writing printer streams by hand in tests.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace quillory::decode::test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// ESC followed by the text, e.g. Esc("*r2400S").
inline std::string Esc(const std::string& text) { return "\x1b" + text; }

inline std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

}  // namespace quillory::decode::test
