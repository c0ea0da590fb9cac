#pragma once
// Port types 1 and 3: a serial line "COMn". The device comes from the
// platform setting [ports] COMn, else /dev/ttyS<n-1>; the line is set raw,
// 8N1, at the open string's speed.
#include "conduit/fd_transport.h"
#include "conduit/open_string.h"

namespace quillory::conduit {

class SerialTransport : public FdTransport {
public:
  explicit SerialTransport(SerialRequest request) : request_(request) {}
  int Open() override;
  int Close() override;

private:
  SerialRequest request_;
};

// Opens a terminal device for reading and writing without making it the
// controlling terminal. OUTLIB_ERR_OPEN when it is missing or refused.
int OpenTerminal(const std::string& path, UniqueFd* fd);

// Write stall time-out of serial lines and local devices ([ports] write_timeout_ms).
int DeviceWriteTimeoutMs();

} // namespace quillory::conduit
