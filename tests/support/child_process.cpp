/*
 * Starts a program on three pipes, writes to its input from the calling thread and gathers both
 * outputs on a second thread. That thread lets a child print as much as it likes while the test is
 * still writing or waiting, without either side blocking on a full pipe. The collected texts
 * belong to the reader until it is joined, so Wait copies them only after that.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>

extern char** environ;

namespace quillory::test {

namespace {

// Keyed by name, so a change replaces the inherited entry instead of standing beside it. "NAME="
// sets an empty value, while "NAME" alone removes the variable.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry;
  }
  for (const std::string& change : changes) {
    const size_t eq = change.find('=');
    if (eq == std::string::npos)
      merged.erase(change);
    else
      merged[change.substr(0, eq)] = change;
  }
  std::vector<std::string> out;
  for (auto& [name, entry] : merged) out.push_back(entry);
  return out;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the test's pipe ends out of the child, which would otherwise hold its own
  // input open and never see it end. The copies made by dup2 as 0, 1 and 2 do not carry the flag.
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> args(argv);
  std::vector<char*> argPointers;
  for (std::string& a : args) argPointers.push_back(a.data());
  argPointers.push_back(nullptr);
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> envPointers;
  for (std::string& e : env) envPointers.push_back(e.data());
  envPointers.push_back(nullptr);
  pid_t pid = -1;
  // No search along PATH takes place, and the error comes back as the return value, not in errno.
  const int spawned = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The child's ends are closed by now; a copy of out[1] left open here would keep the reader from
  // ever seeing the end of output.
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (spawned != 0) {
    // With no reader running, the message can go straight into errText_, and Wait hands it out as
    // err with status -1.
    errText_ = "cannot start " + args[0] + ": " + std::strerror(spawned);
    return;
  }
  pid_ = pid;
  reader_ = std::thread([this] {
    std::array<pollfd, 2> fds{pollfd{out_, POLLIN, 0}, pollfd{err_, POLLIN, 0}};
    std::array<std::string*, 2> texts{&outText_, &errText_};
    int open = 2;
    while (open > 0) {
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[65536];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          texts[i]->append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          // poll skips negative descriptors, so a finished stream stays in its place while the
          // other is still read.
          fds[i].fd = -1;
          --open;
        }
      }
    }
  });
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Wait(std::chrono::milliseconds(0));
  }
  if (reader_.joinable()) reader_.join();
  for (int fd : {in_, out_, err_})
    if (fd >= 0) ::close(fd);
}

bool ChildProcess::Write(const std::string& bytes) {
  if (in_ < 0) return false;
  size_t done = 0;
  // The child may stop reading at any time: a write to its closed input
  // gives EPIPE instead of killing the test.
  sigset_t pipeOnly, old;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
  while (done < bytes.size()) {
    const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // A SIGPIPE raised by the writes is still pending and would strike once the old mask returns, so
  // it is taken off first, without waiting.
  timespec zero{0, 0};
  while (sigtimedwait(&pipeOnly, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return done == bytes.size();
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) ::close(in_);
  // The -1 makes a second close harmless and lets Write return false.
  in_ = -1;
}

bool ChildProcess::InputDrained() const {
  int pending = 0;
  return in_ < 0 || (::ioctl(in_, FIONREAD, &pending) == 0 && pending == 0);
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

ProgramResult ChildProcess::Wait(std::chrono::milliseconds timeout) {
  CloseInput();
  ProgramResult result;
  if (pid_ > 0) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
      // The child is checked before the clock, so one that has already ended is not reported as
      // timed out, even with a time-out of 0.
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_ || (done < 0 && errno != EINTR)) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        result.timedOut = true;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once reaped, the number may pass to another process, so neither Signal nor the destructor
    // may use it again.
    pid_ = -1;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  if (reader_.joinable()) reader_.join();
  result.out = outText_;
  result.err = errText_;
  return result;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::string& input, std::chrono::milliseconds timeout) {
  ChildProcess child(argv, environment);
  // The time-out starts in Wait, after all input is written.
  if (child.started() && !input.empty()) child.Write(input);
  return child.Wait(timeout);
}

} // namespace quillory::test
