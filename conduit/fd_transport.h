#pragma once
// The part every descriptor-based transport shares: writes and receives with
// time-outs over one descriptor, closed on Close.
#include "conduit/fd_io.h"
#include "conduit/transport.h"
#include "conduit/unique_fd.h"

#include <string>

namespace quillory::conduit {

class FdTransport : public Transport {
public:
  bool IsOpen() const override { return fd_.valid(); }
  int Write(std::span<const uint8_t> bytes) override;
  size_t LastWriteTaken() const override { return lastWriteTaken_; }
  int Receive(std::span<uint8_t> buffer, size_t* received, int timeoutMs) override;
  int Close() override;

protected:
  // Called by Open in the subclasses once the descriptor is ready. `name`
  // says what the descriptor reaches ("192.0.2.10:9100", "/dev/usb/lp0"), for
  // the reasons of failures.
  void Attach(UniqueFd fd, bool readable, int writeTimeoutMs, std::string name);
  int fd() const { return fd_.get(); }
  int writeTimeoutMs() const { return writeTimeoutMs_; }
  const std::string& name() const { return name_; }
  // The last write failed: its reason is already told, and what is still
  // queued is to be thrown away rather than waited for.
  bool lastWriteFailed() const { return lastWriteFailed_; }
  // Closes the descriptor, throwing away what is still queued. The failed
  // write has already reported the job as failed: the close adds no second
  // failure and keeps the write's reason.
  int CloseAfterFailedWrite();

private:
  UniqueFd fd_;
  FdKind kind_ = FdKind::Other;
  bool readable_ = false;
  int writeTimeoutMs_ = 30000;
  size_t lastWriteTaken_ = 0;
  bool lastWriteFailed_ = false;
  bool terminal_ = false; // a hung-up terminal no longer says it is one
  std::string name_;
};

} // namespace quillory::conduit
