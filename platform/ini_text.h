#pragma once
// The text of an INI file: [section] headers, key=value lines and comments.
// Lines that start with ';' or '#' are comments, and so is the rest of a line
// from a ';' or '#' that follows a space or tab; "\;" and "\#" stand for a
// literal one there. Section and key names compare without regard to case.
#include <optional>
#include <string>
#include <string_view>

namespace quillory {

// The value of the first `key` in a section named `section`, its comment
// removed and trimmed; nothing when there is none.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section, std::string_view key);

// The text with `key` in `section` set to `value`: the first such key is
// rewritten (keeping its line's comment), or the key is added at the end of
// the last such section, or a new section is added at the end. The value is
// escaped so that it reads back as given.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace quillory
