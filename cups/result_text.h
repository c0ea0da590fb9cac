#pragma once
// Print-manager result codes as words for the messages CUPS shows.
#include <string>

namespace quillory::cups {

// "the printer port failed (result 7)", "result 42" for a code we do not know.
std::string ResultText(int result);

} // namespace quillory::cups
