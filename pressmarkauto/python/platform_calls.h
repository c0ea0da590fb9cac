#pragma once
// The platform calls the Python package makes beside the automation objects.
#include <pybind11/pybind11.h>

namespace pressmarkauto::python {

void AddPlatformCalls(pybind11::module_& m);

} // namespace pressmarkauto::python
