#pragma once
// Text written into report markup: each double quote becomes "&quot;", each
// apostrophe "&rsquo;", each "<" "&lt;" and each ">" "&gt;"; everything else
// ("&" included) is kept. The renderer reads these four back.
#include <string>
#include <string_view>

namespace quillory::vellum {

template <typename Char> std::basic_string<Char> EscapeMarkupText(std::basic_string_view<Char> text) {
  std::basic_string<Char> out;
  out.reserve(text.size());
  auto append = [&out](const char* entity) {
    for (; *entity; ++entity) out.push_back(static_cast<Char>(*entity));
  };
  for (Char c : text) {
    switch (c) {
    case Char('"'): append("&quot;"); break;
    case Char('\''): append("&rsquo;"); break;
    case Char('<'): append("&lt;"); break;
    case Char('>'): append("&gt;"); break;
    default: out.push_back(c);
    }
  }
  return out;
}

} // namespace quillory::vellum
