#include "conduit/fd_transport.h"

#include "interfaces/outlib.h"

namespace quillory::conduit {

void FdTransport::Attach(UniqueFd fd, FdKind kind, bool readable, int writeTimeoutMs) {
  fd_ = std::move(fd);
  kind_ = kind;
  readable_ = readable;
  writeTimeoutMs_ = writeTimeoutMs;
}

int FdTransport::Write(std::span<const uint8_t> bytes) {
  if (!fd_.valid()) return OUTLIB_ERR_NOT_OPEN;
  return WriteAll(fd_.get(), kind_, bytes, writeTimeoutMs_);
}

int FdTransport::Receive(std::span<uint8_t> buffer, size_t* received, int timeoutMs) {
  *received = 0;
  if (!fd_.valid()) return OUTLIB_ERR_NOT_OPEN;
  // Files and the spooler never answer: say so at once instead of waiting.
  if (!readable_) return OUTLIB_ERR_TIMEOUT;
  return ReceiveSome(fd_.get(), buffer, received, timeoutMs);
}

int FdTransport::Close() {
  fd_.Reset();
  return OUTLIB_OK;
}

} // namespace quillory::conduit
