#pragma once
// Finding a method of a dispatch table by its dispatch ID (inside the runtime).
#include "platform/com/dispatch.h"

namespace quillory::com {

// Null when the table has no method with that ID.
const QyMethodData* FindMethod(const QyInterfaceData* data, DISPID member);

} // namespace quillory::com
