#include "conduit/serial_transport.h"

#include "conduit/port_settings.h"
#include "conduit/serial_line.h"
#include "interfaces/outlib.h"

#include <fcntl.h>

namespace quillory::conduit {

int OpenTerminal(const std::string& path, UniqueFd* fd) {
  fd->Reset(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return fd->valid() ? OUTLIB_OK : OUTLIB_ERR_OPEN;
}

int DeviceWriteTimeoutMs() { return PortTimeoutSetting("ports", "write_timeout_ms", 30000); }

int SerialTransport::Open() {
  if (IsOpen()) return OUTLIB_OK;
  std::string key = "COM" + std::to_string(request_.portNumber);
  std::string fallback = request_.portNumber >= 1 ? "/dev/ttyS" + std::to_string(request_.portNumber - 1) : "";
  std::string path = PortSetting("ports", key.c_str(), fallback.c_str());
  if (path.empty()) return OUTLIB_ERR_NO_DEVICE; // COM0 has no default device
  UniqueFd fd;
  if (int result = OpenTerminal(path, &fd); result != OUTLIB_OK) return result;
  if (int result = ConfigureSerialLine(fd.get(), request_.speed, request_.rtsCts); result != OUTLIB_OK) return result;
  Attach(std::move(fd), FdKind::Other, /*readable=*/true, DeviceWriteTimeoutMs());
  return OUTLIB_OK;
}

int SerialTransport::Close() {
  if (IsOpen()) DrainSerialOutput(fd(), writeTimeoutMs());
  return FdTransport::Close();
}

} // namespace quillory::conduit
