#pragma once
// Opening a driver's port from the printer configuration.
#include "interfaces/outlib.h"

#include <string>

namespace quillory {

// How a driver opens port type 0.
enum class PortZeroMode {
  Plain,      // port type 0 with no open string
  Marked,     // port type 0 with the open string "New Open Method"
  SerialPort3 // port type 3, "<COMMSPEED>{57600}<COMMPORT>{3}<FLOWCONTROL>{0}"
};

// The port type and open string OpenPort hands to OutLibInit.
struct PortRequest {
  int portType = 0;
  bool hasOpenString = false;
  std::string openString;
};

struct PrnConfig;

// Builds the port request for a configuration. Returns PRN_OK, or a non-zero
// code for a configuration no port can be built from (a port type above 5, a
// port name whose number has more than one digit).
int BuildPortRequest(PrnConfig& config, PortZeroMode mode, PortRequest* request);

// Reads the printer configuration and initialises the port in *handle
// (OutLibInit). Returns OutLibInit's result, or a non-zero code when the
// configuration cannot be read or names no usable port; *handle is then 0.
// The result is the port library's own: a driver entry returns it through
// MapPortResult (drivers/common/port_result.h).
int OpenPort(OutLibHandle* handle, PortZeroMode mode);

} // namespace quillory

namespace quillory {

// Closes the port and releases its handle; returns the close result as a
// driver result code (MapPortResult).
int ClosePort(OutLibHandle handle);

} // namespace quillory
