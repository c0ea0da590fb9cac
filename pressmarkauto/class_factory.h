#pragma once
// The class object that creates one class's objects.
#include "platform/com/com_interfaces.h"

namespace pressmarkauto {

struct ClassInfo;

// Creates the factory of the class and queries riid on it.
HRESULT CreateClassFactory(const ClassInfo& info, REFIID riid, void** object);

} // namespace pressmarkauto
