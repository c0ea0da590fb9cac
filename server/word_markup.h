#pragma once
// A word-processor document as report markup (the ".psw" documents our
// renderer prints): a title, one paragraph per line of the extracted text,
// empty lines as line breaks, form feeds as page breaks.
#include <string>
#include <string_view>

namespace quillory::server {

// `text` and `title` are single-byte text in the handheld's code page.
std::string MarkupFromText(std::string_view text, std::string_view title);

// The markup's escapes: a double quote, an apostrophe and the angle
// brackets become entities; every other byte stays.
std::string EscapeMarkup(std::string_view text);

} // namespace quillory::server
