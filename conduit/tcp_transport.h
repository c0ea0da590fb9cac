#pragma once
// Port type 2: a TCP connection to "address:port" (raw printing, usually
// port 9100). Connect time-out [tcp] connect_timeout_ms (5000), write stall
// time-out [tcp] write_timeout_ms (30000).
#include "conduit/fd_transport.h"
#include "conduit/open_string.h"

namespace quillory::conduit {

class TcpTransport : public FdTransport {
public:
  explicit TcpTransport(TcpRequest request) : request_(std::move(request)) {}
  int Open() override;
  int Close() override;

private:
  TcpRequest request_;
};

} // namespace quillory::conduit
