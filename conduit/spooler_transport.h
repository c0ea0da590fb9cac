#pragma once
// Port type 5: the system print spooler in raw mode. Open starts the command
// of [spooler] command ("lp -o raw" when unset) without a shell, its standard
// input a pipe that receives the job and its standard output discarded.
// Close ends the input and waits for the command; a failed command fails the
// close.
#include "conduit/fd_transport.h"

#include <string>

#include <sys/types.h>

namespace quillory::conduit {

class SpoolerTransport : public FdTransport {
public:
  ~SpoolerTransport() override;
  int Open() override;
  int Write(std::span<const uint8_t> bytes) override;
  int Close() override;

private:
  pid_t child_ = -1;
  std::string command_; // as configured, for messages
  std::string ended_;      // how a failed command ended while the job was written
  std::string endedEarly_; // the same for any command that ended before taking the job
};

} // namespace quillory::conduit
