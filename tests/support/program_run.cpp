#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>

namespace quillory::test {

std::string BuiltProgram(const std::string& name) {
  std::array<char, 4096> self{};
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  const std::string path(self.data(), n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/')) + "/" + name;
}

int SpawnProgram(const std::string& program, const std::vector<std::string>& args, int in, int out, int err) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::setsid(); // no terminal: a password prompt has none to ask on
  // The test may ignore SIGPIPE; the program gets the default a shell gives it.
  std::signal(SIGPIPE, SIG_DFL);
  std::vector<std::string> copies(args);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      int timeoutMs) {
  // A program that exits before reading all its input must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return {};
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return {};
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    return {};
  }
  const pid_t pid = SpawnProgram(program, args, in[0], out[1], err[1]);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Input is written as the program takes it, while its output is read, so
  // neither side waits on a full pipe.
  int toChild = in[1];
  size_t written = 0;
  if (input.empty()) {
    ::close(toChild);
    toChild = -1;
  } else {
    ::fcntl(toChild, F_SETFL, O_NONBLOCK);
  }
  ProgramRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    if (outOpen) fds[count++] = {out[0], POLLIN, 0};
    if (errOpen) fds[count++] = {err[0], POLLIN, 0};
    if (toChild >= 0) fds[count++] = {toChild, POLLOUT, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds.data(), count, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < count; ++i) {
      const pollfd& p = fds[i];
      if (!p.revents) continue;
      if (p.fd == toChild) {
        const ssize_t n = ::write(toChild, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
          ::close(toChild);
          toChild = -1;
        }
        continue;
      }
      char buffer[4096];
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n > 0) {
        (p.fd == out[0] ? run.output : run.errors).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (p.fd == out[0] ? outOpen : errOpen) = false;
      }
    }
  }
  if (toChild >= 0) ::close(toChild);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

} // namespace quillory::test
