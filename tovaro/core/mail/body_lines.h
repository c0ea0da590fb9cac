#pragma once
// How a message body becomes report lines: a line feed ends a line; every
// other character, a carriage return too, stays in it; the text after the
// last line feed (possibly empty) is the last line.
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro::mail {

std::vector<std::u16string> BodyLines(std::u16string_view body);

} // namespace quillory::tovaro::mail
