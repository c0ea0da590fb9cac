/*
 * Turns the printer configuration into a port type and open string, and sets up or tears down a
 * port-library handle. OpenPort reads the configuration, has BuildPortRequest choose both values,
 * and passes them to OutLibInit. The handle is then only initialised: LinkOpen, for example, still
 * calls OutLibOpen on it. OpenPort returns untranslated port results, whereas ClosePort has
 * already put its result through MapPortResult.
 */
#include "drivers/common/open_port.h"

#include "drivers/common/port_result.h"
#include "platform/text.h"
#include "printer_config/prn_config.h"

namespace quillory {

namespace {

// The port number of a "COMn" name: its trailing digits, so "COM12" gives
// "12"; a name without trailing digits gives its last character.
std::string PortNumber(const std::u16string& portName) {
  std::string name = ToCodePage(portName);
  size_t end = name.size();
  size_t start = end;
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start < end) return name.substr(start);
  return name.empty() ? std::string{} : name.substr(end - 1);
}

std::string SerialOpenString(const std::string& speed, const std::string& port) {
  return "<COMMSPEED>{" + speed + "}<COMMPORT>{" + port + "}<FLOWCONTROL>{0}";
}

} // namespace

int BuildPortRequest(PrnConfig& config, PortZeroMode mode, PortRequest* request) {
  *request = PortRequest{};
  switch (config.portType) {
  case 0:
    switch (mode) {
    case PortZeroMode::Plain: request->portType = 0; break;
    case PortZeroMode::Marked:
      request->portType = 0;
      request->hasOpenString = true;
      request->openString = "New Open Method";
      break;
    // The request becomes type 3 while config.portType stays 0, so the two can differ after this
    // call.
    case PortZeroMode::SerialPort3:
      request->portType = 3;
      request->hasOpenString = true;
      request->openString = SerialOpenString("57600", "3");
      break;
    }
    return 0;
  case 1:
    request->portType = 1;
    request->hasOpenString = true;
    // The configured baud rate is not used here; "COM12" gives
    // "<COMMSPEED>{57600}<COMMPORT>{12}<FLOWCONTROL>{0}".
    request->openString = SerialOpenString("57600", PortNumber(config.PortName()));
    return 0;
  case 2:
    request->portType = 2;
    request->hasOpenString = true;
    request->openString = ToCodePage(config.remoteAddress) + ":" + ToCodePage(config.remotePort);
    return 0;
  case 3:
    request->portType = 3;
    request->hasOpenString = true;
    request->openString = SerialOpenString(ToCodePage(config.baudRate), PortNumber(config.PortName()));
    return 0;
  case 4:
    request->portType = 4;
    request->hasOpenString = true;
    request->openString = "Testout.txt";
    return 0;
  case 5:
    request->portType = 5;
    return 0;
  default:
    return OUTLIB_ERR_BAD_PARAMETER; // no such port type
  }
}

int OpenPort(OutLibHandle* handle, PortZeroMode mode) {
  *handle = 0;
  PrnConfig config;
  if (!ReadConfig(&config)) return OUTLIB_ERR_NO_DEVICE; // no usable configuration names a port
  PortRequest request;
  // Both early returns leave *handle at 0, which tells LinkOpen that there is nothing to release.
  if (int result = BuildPortRequest(config, mode, &request); result != 0) return result;
  return OutLibInit(handle, request.portType, request.hasOpenString ? request.openString.c_str() : nullptr);
}

} // namespace quillory

namespace quillory {

int ClosePort(OutLibHandle handle) {
  // Keep this result before OutLibTerm: the handle is released even when closing fails, and must
  // not be used afterwards.
  int result = OutLibClose(handle);
  OutLibTerm(handle);
  return MapPortResult(result);
}

} // namespace quillory
