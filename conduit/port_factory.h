#pragma once
// Turns OutLibInit's port type and open string into a transport, checking
// the open string before anything is opened.
#include "conduit/transport.h"

#include <memory>

namespace quillory::conduit {

// Returns OUTLIB_OK and sets *transport, or OUTLIB_ERR_BAD_PARAMETER for an
// unknown port type or an open string the port type does not accept.
int CreateTransport(int portType, const char* openString, std::unique_ptr<Transport>* transport);

} // namespace quillory::conduit
