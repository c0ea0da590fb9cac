/*
 * Starts the built server with its input and output on /dev/null and its standard error on a pipe,
 * then learns the port from what it prints there. Construction and Stop() both gather that text
 * through Read().
 */
#include "tests/support/server_process.h"

#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillory::test {

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return;
  conduit::UniqueFd nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
  pid_ = SpawnProgram(BuiltProgram("quillory-server"), args, nothing.get(), nothing.get(), err[1]);
  ::close(err[1]);
  errors_.Reset(err[0]);
  while (port_ == 0 && Read(10000)) {
    // The port counts once a ';' follows it, as one read may end inside the number; 23 is the
    // length of the text searched for.
    const size_t at = text_.find("listening on 127.0.0.1:");
    if (at != std::string::npos && text_.find(';', at) != std::string::npos) port_ = std::stoi(text_.substr(at + 23));
  }
}

bool ServerProcess::running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

int ServerProcess::Stop() {
  if (pid_ <= 0) return exitStatus_;
  ::kill(pid_, SIGTERM);
  // Drained before waitpid, as a server blocked on a full pipe would not exit.
  while (Read(10000)) {
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exitStatus_;
}

bool ServerProcess::Read(int timeoutMs) {
  pollfd p{errors_.get(), POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(errors_.get(), buffer, sizeof buffer);
  if (n <= 0) return false;
  text_.append(buffer, static_cast<size_t>(n));
  return true;
}

} // namespace quillory::test
