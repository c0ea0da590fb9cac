/*
 * Resolves the configured name to a path, opens that file for writing and hands the descriptor to
 * Attach; writing and closing are then the base class's work.
 */
#include "conduit/file_transport.h"

#include "conduit/port_error.h"
#include "interfaces/outlib.h"
#include "platform/paths.h"

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <vector>

namespace quillory::conduit {

int FileTransport::Open() {
  std::vector<char> path(4096);
  if (qyResolvePath(devicePath_.c_str(), path.data(), static_cast<int>(path.size())) < 0)
    return PortFailure(OUTLIB_ERR_OPEN, "the output file name \"" + devicePath_ + "\" is too long");
  UniqueFd fd(::open(path.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid())
    return PortFailure(OUTLIB_ERR_OPEN, "cannot write the output file " + std::string(path.data()) + ": " +
                                            SystemReason(errno));
  // Marked unreadable, so Receive answers at once instead of waiting; later failures name the
  // resolved path, not the configured one.
  Attach(std::move(fd), /*readable=*/false, 30000, path.data());
  return OUTLIB_OK;
}

} // namespace quillory::conduit
