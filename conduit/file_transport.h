#pragma once
// Port type 4: the job goes into a file under the device root ("Testout.txt"),
// created or emptied at open.
#include "conduit/fd_transport.h"

#include <string>

namespace quillory::conduit {

class FileTransport : public FdTransport {
public:
  explicit FileTransport(std::string devicePath) : devicePath_(std::move(devicePath)) {}
  int Open() override;

private:
  std::string devicePath_;
};

} // namespace quillory::conduit
