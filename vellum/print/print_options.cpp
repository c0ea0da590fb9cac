/*
 * Normalizes the options text, then reads its groups from left to right, so a later valid value
 * replaces an earlier one. Malformed groups leave the defaults alone.
 */
#include "vellum/print/print_options.h"

#include <algorithm>
#include <string>

namespace quillory::vellum {

namespace {

std::string Upper(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\t') continue;
    // Characters beyond ASCII become '?', so they cannot match a name or a value.
    out.push_back(c < 0x80 ? static_cast<char>((c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c) : '?');
  }
  return out;
}

} // namespace

PrintOptions ParsePrintOptions(std::u16string_view options) {
  PrintOptions out;
  const std::string text = Upper(options);
  // Each option is a "<NAME=VALUE>" group.
  for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1)) {
    size_t close = text.find('>', open);
    if (close == std::string::npos) break;
    // For "<NUMCOPIES=3>", open is 0 and close 12, so the group is the 11 characters
    // "NUMCOPIES=3".
    std::string_view group(text.data() + open + 1, close - open - 1);
    size_t equals = group.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = group.substr(0, equals);
    std::string_view value = group.substr(equals + 1);
    if (name == "NUMCOPIES") {
      long long n = 0;
      size_t i = 0;
      // Capping at each step keeps a long number from overflowing: "5000" goes 5, 50, 500, 999.
      for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) n = std::min<long long>(n * 10 + (value[i] - '0'), kMaxCopies);
      // Only a value made wholly of digits counts: "12A" changes nothing, "0" becomes 1.
      if (i > 0 && i == value.size()) out.copies = static_cast<int>(std::clamp<long long>(n, 1, kMaxCopies));
    } else if (name == "PROMPTNUMCOPIES") {
      out.askForCopies = value == "TRUE" || value == "1" || value == "YES";
    }
  }
  return out;
}

} // namespace quillory::vellum
