#pragma once
// Port type 0: the default device of the platform settings ([ports] default),
// such as /dev/usb/lp0 for a USB printer or /dev/rfcomm0 for a Bluetooth
// serial link. A terminal is set up as a raw serial line at
// [ports] default_speed (9600 when unset); a regular file is emptied and
// written like the file port; a named pipe is written only, and only while
// a program reads its other end.
#include "conduit/fd_transport.h"

namespace quillory::conduit {

class DeviceTransport : public FdTransport {
public:
  int Open() override;
  int Close() override;

private:
  bool terminal_ = false;
};

} // namespace quillory::conduit
