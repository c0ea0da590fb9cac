#pragma once
// Opening the port of a driver that speaks the printer's own command
// language: the port is set up from the configuration and opened; when the
// open fails the user is told so in a message box.
#include "drivers/common/open_port.h"

namespace quillory {

// OpenPort, then OutLibOpen when that succeeded. A failed OutLibOpen shows
// "Error in OutLibOpen" in a plain message box. Returns the first failure as
// a driver result code (MapPortResult), or 0.
int OpenNativePort(OutLibHandle* port, PortZeroMode mode);

} // namespace quillory
