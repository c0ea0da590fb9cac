#pragma once
// Setting the text that qyGetComErrorText reports (inside the runtime).
#include "platform/com/com_types.h"

#include <string>

namespace quillory::com {

void SetErrorText(std::string text);
void ClearErrorText();
// Sets the text and returns hr, for `return Fail(E_..., "...")`.
HRESULT Fail(HRESULT hr, std::string text);

} // namespace quillory::com
