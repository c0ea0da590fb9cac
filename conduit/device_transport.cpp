#include "conduit/device_transport.h"

#include "conduit/open_string.h"
#include "conduit/port_error.h"
#include "conduit/port_settings.h"
#include "conduit/serial_line.h"
#include "conduit/serial_transport.h"
#include "interfaces/outlib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillory::conduit {

int DeviceTransport::Open() {
  if (IsOpen()) return OUTLIB_OK;
  std::string path = PortSetting("ports", "default", "");
  if (path.empty())
    return PortFailure(OUTLIB_ERR_NO_DEVICE, "no printer device is set for port type 0: name it as default= under "
                                             "[ports] in " + SettingsFilePath());
  auto openFailure = [&path](int error) {
    return PortFailure(OUTLIB_ERR_OPEN, "cannot open the printer device " + path + ": " + SystemReason(error));
  };
  // Never create the device: an unplugged printer must fail, not leave a
  // regular file in its place.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return openFailure(errno);
  if (S_ISDIR(info.st_mode)) return openFailure(EISDIR);
  terminal_ = false;
  if (S_ISREG(info.st_mode)) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!fd.valid()) return openFailure(errno);
    Attach(std::move(fd), /*readable=*/false, DeviceWriteTimeoutMs(), path);
    return OUTLIB_OK;
  }
  if (S_ISFIFO(info.st_mode)) {
    // A named pipe hands the job to another program. Opened for writing
    // only: opened read-write it would always open, keep the job in a pipe
    // nobody reads and give our own bytes back as the printer's answer.
    // Without a program at the other end the open fails (ENXIO).
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return openFailure(errno == ENXIO ? ENXIO : errno);
    Attach(std::move(fd), /*readable=*/false, DeviceWriteTimeoutMs(), path);
    return OUTLIB_OK;
  }
  UniqueFd fd;
  bool readable = OpenTerminal(path, &fd) == OUTLIB_OK;
  if (!readable) {
    // Some printer devices may only be written.
    fd.Reset(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return openFailure(errno);
  }
  terminal_ = ::isatty(fd.get()) == 1;
  if (terminal_) {
    const std::string speedText = PortSetting("ports", "default_speed", "9600");
    std::optional<int> speed = ParseDecimal(speedText);
    if (!speed || !IsSupportedSpeed(*speed))
      return PortFailure(OUTLIB_ERR_BAD_PARAMETER, "the line speed \"" + speedText + "\" of " + path +
                                                       " (default_speed under [ports]) is not one a serial line takes");
    if (int result = ConfigureSerialLine(fd.get(), *speed, false); result != OUTLIB_OK)
      return PortFailure(result, "cannot set up the serial line " + path + ": " + SystemReason(errno));
  }
  Attach(std::move(fd), readable, DeviceWriteTimeoutMs(), path);
  return OUTLIB_OK;
}

int DeviceTransport::Close() {
  if (!IsOpen() || !terminal_) return FdTransport::Close();
  if (lastWriteFailed()) return CloseAfterFailedWrite();
  const int result = FinishSerialOutput(fd(), writeTimeoutMs(), false, name());
  FdTransport::Close();
  return result;
}

} // namespace quillory::conduit
