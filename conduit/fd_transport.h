#pragma once
// The part every descriptor-based transport shares: writes and receives with
// time-outs over one descriptor, closed on Close.
#include "conduit/fd_io.h"
#include "conduit/transport.h"
#include "conduit/unique_fd.h"

namespace quillory::conduit {

class FdTransport : public Transport {
public:
  bool IsOpen() const override { return fd_.valid(); }
  int Write(std::span<const uint8_t> bytes) override;
  int Receive(std::span<uint8_t> buffer, size_t* received, int timeoutMs) override;
  int Close() override;

protected:
  // Called by Open in the subclasses once the descriptor is ready.
  void Attach(UniqueFd fd, FdKind kind, bool readable, int writeTimeoutMs);
  int fd() const { return fd_.get(); }
  int writeTimeoutMs() const { return writeTimeoutMs_; }

private:
  UniqueFd fd_;
  FdKind kind_ = FdKind::Other;
  bool readable_ = false;
  int writeTimeoutMs_ = 30000;
};

} // namespace quillory::conduit
