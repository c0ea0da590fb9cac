#pragma once
// What a print result of the renderer or the report builder means to the
// user, and the box that tells them.
#include <string>
#include <string_view>

namespace quillory::tovaro {

// The application's title, the caption of its message boxes.
inline constexpr char16_t kApplicationTitle[] = u"Quillory";

// The message for a result; empty for 0 (printed), "Error occurred: %d" for
// a result the table does not name.
std::u16string PrintResultMessage(int result);

// Shows the result's message in a plain box with an OK button and the
// application's title; shows nothing for 0.
void ShowPrintResult(int result);

// Shows text in a plain box with an OK button and the application's title.
void ShowApplicationMessage(std::u16string_view text);

} // namespace quillory::tovaro
