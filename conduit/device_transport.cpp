#include "conduit/device_transport.h"

#include "conduit/open_string.h"
#include "conduit/port_settings.h"
#include "conduit/serial_line.h"
#include "conduit/serial_transport.h"
#include "interfaces/outlib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::conduit {

int DeviceTransport::Open() {
  if (IsOpen()) return OUTLIB_OK;
  std::string path = PortSetting("ports", "default", "");
  if (path.empty()) return OUTLIB_ERR_NO_DEVICE;
  // Never create the device: an unplugged printer must fail, not leave a
  // regular file in its place.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return OUTLIB_ERR_OPEN;
  if (S_ISDIR(info.st_mode)) return OUTLIB_ERR_OPEN;
  terminal_ = false;
  if (S_ISREG(info.st_mode)) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!fd.valid()) return OUTLIB_ERR_OPEN;
    Attach(std::move(fd), FdKind::Other, /*readable=*/false, DeviceWriteTimeoutMs());
    return OUTLIB_OK;
  }
  if (S_ISFIFO(info.st_mode)) {
    // A named pipe hands the job to another program. Opened for writing
    // only: opened read-write it would always open, keep the job in a pipe
    // nobody reads and give our own bytes back as the printer's answer.
    // Without a program at the other end the open fails (ENXIO).
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return OUTLIB_ERR_OPEN;
    Attach(std::move(fd), FdKind::Other, /*readable=*/false, DeviceWriteTimeoutMs());
    return OUTLIB_OK;
  }
  UniqueFd fd;
  bool readable = OpenTerminal(path, &fd) == OUTLIB_OK;
  if (!readable) {
    // Some printer devices may only be written.
    fd.Reset(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return OUTLIB_ERR_OPEN;
  }
  terminal_ = ::isatty(fd.get()) == 1;
  if (terminal_) {
    std::optional<int> speed = ParseDecimal(PortSetting("ports", "default_speed", "9600"));
    if (!speed || !IsSupportedSpeed(*speed)) return OUTLIB_ERR_BAD_PARAMETER;
    if (int result = ConfigureSerialLine(fd.get(), *speed, false); result != OUTLIB_OK) return result;
  }
  Attach(std::move(fd), FdKind::Other, readable, DeviceWriteTimeoutMs());
  return OUTLIB_OK;
}

int DeviceTransport::Close() {
  if (IsOpen() && terminal_) DrainSerialOutput(fd(), writeTimeoutMs());
  return FdTransport::Close();
}

} // namespace quillory::conduit
