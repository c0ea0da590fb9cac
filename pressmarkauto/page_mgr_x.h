#pragma once
// The PageMgrX class: line and paragraph printing through the Pag* functions.
#include "platform/com/com_interfaces.h"

namespace pressmarkauto {

// Creates an object and queries riid on it.
HRESULT CreatePageMgrX(REFIID riid, void** object);

} // namespace pressmarkauto
