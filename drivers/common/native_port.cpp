/*
 * Sets up a port and then opens it, mapping the result of the step that failed to a driver result
 * code.
 */
#include "drivers/common/native_port.h"

#include "drivers/common/port_result.h"
#include "platform/message_box.h"

namespace quillory {

int OpenNativePort(OutLibHandle* port, PortZeroMode mode) {
  // A failed setup returns here with no message box, and OutLibOpen is not tried.
  if (int result = OpenPort(port, mode); result != 0) return MapPortResult(result);
  const int result = OutLibOpen(*port);
  if (result != 0) qyMessageBox(u"Error in OutLibOpen", u"Quillory", QY_MB_OK);
  return MapPortResult(result);
}

} // namespace quillory
