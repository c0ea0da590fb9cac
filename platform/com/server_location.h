#pragma once
// Where a registered server library may be loaded from.
#include "platform/com/com_types.h"

#include <string>

namespace quillory::com {

// The canonical path of the registered library when it is a regular ".so"
// file in one of the platform's library folders; E_ACCESSDENIED or
// CO_E_DLLNOTFOUND (with the error text set) otherwise.
HRESULT CheckServerLocation(const std::string& registered, std::string* canonical);

} // namespace quillory::com
