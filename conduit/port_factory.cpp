/*
 * Chooses the transport class for a port type and builds it from the parsed open string. Serial
 * and TCP strings are parsed in full first, and a refusal records its reason through PortFailure.
 * The transport is only constructed here; its Open is left to the caller.
 */
#include "conduit/port_factory.h"

#include "conduit/device_transport.h"
#include "conduit/file_transport.h"
#include "conduit/open_string.h"
#include "conduit/port_error.h"
#include "conduit/serial_transport.h"
#include "conduit/spooler_transport.h"
#include "conduit/tcp_transport.h"
#include "interfaces/outlib.h"

#include <string>
#include <string_view>

namespace quillory::conduit {

namespace {

// Shared by the default port and both serial port types. On a refusal *transport stays as it was.
int Serial(std::string_view text, std::unique_ptr<Transport>* transport) {
  std::optional<SerialRequest> request = ParseSerialOpenString(text);
  if (!request)
    return PortFailure(OUTLIB_ERR_BAD_PARAMETER, "the serial port settings \"" + std::string(text) +
                                                     "\" name no usable port number and line speed");
  *transport = std::make_unique<SerialTransport>(*request);
  return OUTLIB_OK;
}

} // namespace

int CreateTransport(int portType, const char* openString, std::unique_ptr<Transport>* transport) {
  // A string_view must not be built from a null pointer, so null is turned into empty text. The
  // default port then takes the configured device, while the serial, TCP and file ports refuse it.
  std::string_view text = openString ? std::string_view(openString) : std::string_view();
  switch (portType) {
  case OUTLIB_PORT_DEFAULT:
    // No string and "New Open Method" both mean the configured device; a
    // driver may also address a serial port in the serial form.
    if (text.empty() || text == "New Open Method") {
      *transport = std::make_unique<DeviceTransport>();
      return OUTLIB_OK;
    }
    // Other text on the default port has to be a complete serial string; a device path such as
    // "/dev/usb/lp0" is refused as a bad parameter.
    return Serial(text, transport);
  // Both types read the same form, so the speed has to be in the string for either of them.
  case OUTLIB_PORT_SERIAL:
  case OUTLIB_PORT_SERIAL_SPEED:
    return Serial(text, transport);
  case OUTLIB_PORT_TCP: {
    std::optional<TcpRequest> request = ParseTcpOpenString(text);
    if (!request)
      return PortFailure(OUTLIB_ERR_BAD_PARAMETER, "the printer address \"" + std::string(text) +
                                                       "\" is not of the form HOST:PORT (port 1 to 65535)");
    *transport = std::make_unique<TcpTransport>(std::move(*request));
    return OUTLIB_OK;
  }
  case OUTLIB_PORT_FILE:
    // Only an empty name is refused here; whether the file can be written shows when it is opened.
    if (text.empty()) return PortFailure(OUTLIB_ERR_BAD_PARAMETER, "the file port was given no file name");
    *transport = std::make_unique<FileTransport>(std::string(text));
    return OUTLIB_OK;
  case OUTLIB_PORT_SPOOLER:
    // The spooler takes no open string; one given is ignored.
    *transport = std::make_unique<SpoolerTransport>();
    return OUTLIB_OK;
  default:
    return PortFailure(OUTLIB_ERR_BAD_PARAMETER, "there is no port type " + std::to_string(portType) + " (0 to 5)");
  }
}

} // namespace quillory::conduit
