#pragma once
// The text of an HTML body, as a mail reader shows it when a message has no
// plain-text part: tags removed, the breaks of <br>, paragraphs, divisions,
// list items, table rows and headings kept as line feeds, entities decoded,
// scripts and styles left out.
#include <string>
#include <string_view>

namespace quillory::tovaro::mail {

// UTF-8 in, UTF-8 out.
std::string HtmlToText(std::string_view html);

} // namespace quillory::tovaro::mail
