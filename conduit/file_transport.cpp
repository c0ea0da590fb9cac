#include "conduit/file_transport.h"

#include "interfaces/outlib.h"
#include "platform/paths.h"

#include <fcntl.h>

#include <vector>

namespace quillory::conduit {

int FileTransport::Open() {
  std::vector<char> path(4096);
  if (qyResolvePath(devicePath_.c_str(), path.data(), static_cast<int>(path.size())) < 0) return OUTLIB_ERR_OPEN;
  UniqueFd fd(::open(path.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) return OUTLIB_ERR_OPEN;
  Attach(std::move(fd), FdKind::Other, /*readable=*/false, 30000);
  return OUTLIB_OK;
}

} // namespace quillory::conduit
