#pragma once
// The PressmarkX class: dot-level printing through the Prn* functions.
#include "platform/com/com_interfaces.h"

namespace pressmarkauto {

// Creates an object and queries riid on it.
HRESULT CreatePressmarkX(REFIID riid, void** object);

} // namespace pressmarkauto
