/*
 * Opens a COM port as a raw terminal line and lets the job finish leaving when it closes. Open
 * finds the device path, opens it, sets up the line and only then calls Attach, so a failure on
 * the way leaves the transport closed.
 */
#include "conduit/serial_transport.h"

#include "conduit/port_error.h"
#include "conduit/port_settings.h"
#include "conduit/serial_line.h"
#include "interfaces/outlib.h"

#include <fcntl.h>

namespace quillory::conduit {

int OpenTerminal(const std::string& path, UniqueFd* fd) {
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
  // becoming the controlling terminal.
  fd->Reset(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return fd->valid() ? OUTLIB_OK : OUTLIB_ERR_OPEN;
}

int DeviceWriteTimeoutMs() { return PortTimeoutSetting("ports", "write_timeout_ms", 30000); }

int SerialTransport::Open() {
  if (IsOpen()) return OUTLIB_OK;
  std::string key = "COM" + std::to_string(request_.portNumber);
  // COM numbers start at 1 and ttyS numbers at 0: COM1 falls back to /dev/ttyS0, COM3 to
  // /dev/ttyS2.
  std::string fallback = request_.portNumber >= 1 ? "/dev/ttyS" + std::to_string(request_.portNumber - 1) : "";
  std::string path = PortSetting("ports", key.c_str(), fallback.c_str());
  if (path.empty()) // COM0 has no default device
    return PortFailure(OUTLIB_ERR_NO_DEVICE, "no device is set for " + key + ": name it as " + key +
                                                 "= under [ports] in " + SettingsFilePath());
  const std::string name = key + " (" + path + ")";
  UniqueFd fd;
  if (int result = OpenTerminal(path, &fd); result != OUTLIB_OK)
    return PortFailure(result, "cannot open the serial port " + name + ": " + SystemReason(errno));
  if (int result = ConfigureSerialLine(fd.get(), request_.speed, request_.rtsCts); result != OUTLIB_OK)
    return PortFailure(result, "cannot set up the serial port " + name + " at " + std::to_string(request_.speed) +
                                   " baud: " + SystemReason(errno));
  Attach(std::move(fd), /*readable=*/true, DeviceWriteTimeoutMs(), name);
  return OUTLIB_OK;
}

int SerialTransport::Close() {
  if (!IsOpen()) return OUTLIB_OK;
  // A write that failed already waited its time-out and said why.
  if (lastWriteFailed()) return CloseAfterFailedWrite();
  // Needs the open descriptor, so it runs before the close. The result is kept because the
  // descriptor is closed either way and the caller must still learn of a failed delivery.
  const int result = FinishSerialOutput(fd(), writeTimeoutMs(), request_.rtsCts, name());
  FdTransport::Close();
  return result;
}

} // namespace quillory::conduit
