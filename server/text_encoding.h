#pragma once
// The handhelds print single-byte text in their code page; conversion
// programs write UTF-8.
#include <string>
#include <string_view>

namespace quillory::server {

// UTF-8 to the code page (an iconv name such as "WINDOWS-1252"). Characters
// the code page lacks are written as their nearest likeness or "?"; bytes
// that are not UTF-8 become "?". Empty when the code page is unknown.
std::string ToCodePage(std::string_view utf8, const std::string& codePage);

bool IsKnownCodePage(const std::string& codePage);

} // namespace quillory::server
