#pragma once
// quillory-server run as a program on a free loopback port (its arguments
// say --port 0 --bind 127.0.0.1 or a settings file that does); its standard
// error is collected.
#include "conduit/unique_fd.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace quillory::test {

class ServerProcess {
public:
  // Starts the server and waits (10 s at most) for "listening on
  // 127.0.0.1:PORT"; port() is 0 when it did not get there.
  explicit ServerProcess(const std::vector<std::string>& args);
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  bool running() const;
  // Stops the server with SIGTERM; its exit status, and all it wrote.
  int Stop();
  const std::string& text() const { return text_; }

private:
  bool Read(int timeoutMs);
  pid_t pid_ = -1;
  conduit::UniqueFd errors_;
  std::string text_;
  int port_ = 0;
  int exitStatus_ = -1;
};

} // namespace quillory::test
