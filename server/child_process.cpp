/*
 * Runs a program with its output captured and with limits on time, memory and output size.
 * RunChild finds the program, prepares everything the child needs, forks, and then reads both
 * pipes until they close or a limit is hit. After that it waits for the child to end, killing it
 * if the deadline passes, so that no zombie is left. The reading and waiting phases share one
 * deadline, and the flags set on the way decide whether the end counts as an exit or a kill.
 */
#include "server/child_process.h"

#include "conduit/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>

namespace quillory::server {

namespace {

using conduit::UniqueFd;
using Clock = std::chrono::steady_clock;

constexpr size_t kMostErrorText = 4096;

bool MakePipe(UniqueFd* readEnd, UniqueFd* writeEnd) {
  int fds[2];
  // Close-on-exec keeps a program started at the same time by another thread from inheriting a
  // write end, which would hold back end-of-file here.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd->Reset(fds[0]);
  writeEnd->Reset(fds[1]);
  return true;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void BecomeProgram(const char* path, char* const* argv, char* const* envp, int in, int out, int err,
                                const ChildLimits& limits) {
  // _exit skips the exit handlers and buffered output copied from the parent.
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
  ::close_range(3, ~0U, 0);
  // No processor-time limit: the wall-clock limit below covers it, and some
  // programs (antiword among them) crash when one is set.
  const rlimit memory{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
  const rlimit noCore{0, 0};
  // Zero means no memory limit.
  if (limits.memoryBytes != 0) ::setrlimit(RLIMIT_AS, &memory);
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::execve(path, argv, envp);
  ::_exit(127);
}

} // namespace

std::string FindProgram(const std::string& program, const std::string& searchPath) {
  if (program.empty()) return "";
  // A name with a slash is used as a path and not searched for.
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0 ? program : "";
  std::stringstream folders(searchPath);
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry, as in "/bin::/usr/bin", is skipped and does not mean the current folder.
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const ChildLimits& limits) {
  ChildResult result;
  // The search follows the PATH given to the child, not the parent's own; if several are given,
  // the last wins.
  std::string searchPath = "/usr/bin:/bin";
  for (const auto& entry : environment)
    if (entry.rfind("PATH=", 0) == 0) searchPath = entry.substr(5);
  const std::string path = argv.empty() ? "" : FindProgram(argv[0], searchPath);
  if (path.empty()) {
    result.error = (argv.empty() ? std::string("(nothing)") : argv[0]) + ": no such program";
    return result;
  }
  // execve wants writable pointers, so the strings are copied. The arrays are built before the
  // fork because allocating memory in the child is not async-signal-safe, and the copies must stay
  // unchanged while the pointers are in use.
  std::vector<std::string> args(argv), env(environment);
  std::vector<char*> argPointers, envPointers;
  for (auto& a : args) argPointers.push_back(a.data());
  argPointers.push_back(nullptr);
  for (auto& e : env) envPointers.push_back(e.data());
  envPointers.push_back(nullptr);

  UniqueFd outRead, outWrite, errRead, errWrite;
  UniqueFd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!nothing.valid() || !MakePipe(&outRead, &outWrite) || !MakePipe(&errRead, &errWrite)) {
    result.error = "no pipes for " + path;
    return result;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    result.error = "cannot start " + path;
    return result;
  }
  if (pid == 0)
    BecomeProgram(path.c_str(), argPointers.data(), envPointers.data(), nothing.get(), outWrite.get(), errWrite.get(),
                  limits);
  // Only the fork is known to have worked; a failed execve shows up later as exit status 127.
  result.started = true;
  // The parent must drop its write ends, or the reads would never see end-of-file.
  outWrite.Reset();
  errWrite.Reset();
  nothing.Reset();

  const Clock::time_point deadline = Clock::now() + limits.time;
  bool stop = false;
  while ((outRead.valid() || errRead.valid()) && !stop) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    // A pipe already closed has a negative descriptor, which poll ignores.
    pollfd fds[2] = {{outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      // A hang-up is read as well, since data may still be waiting before end-of-file.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        (i == 0 ? outRead : errRead).Reset();
        continue;
      }
      if (i == 0) {
        // The block that would pass the limit is dropped whole: with a limit of 100000 and 65536
        // bytes kept, a further 40000 adds nothing.
        if (result.output.size() + static_cast<size_t>(n) > limits.maxOutputBytes) {
          result.outputTooLarge = true;
          stop = true;
          break;
        }
        if (limits.mayKeep && !limits.mayKeep(static_cast<size_t>(n))) {
          result.overBudget = true;
          stop = true;
          break;
        }
        result.output.append(buffer, static_cast<size_t>(n));
      } else if (result.errors.size() < kMostErrorText) {
        result.errors.append(buffer, std::min(static_cast<size_t>(n), kMostErrorText - result.errors.size()));
      }
    }
  }
  if (result.timedOut || result.outputTooLarge || result.overBudget) ::kill(pid, SIGKILL);
  // A program that closed its output may still be running: it gets the rest
  // of its time, then it is killed.
  int status = 0;
  // A blocking wait could not notice the deadline, so the child is checked every 5 ms. After a
  // kill the loop goes on until the child is reaped.
  for (;;) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) break;
    if (ended == 0 && Clock::now() >= deadline && !result.timedOut) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
    }
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // An exit status counts only if no limit was hit, even when the child managed to exit before the
  // signal arrived. A program that dies of its own crash is also marked killed, with its signal
  // number.
  if (WIFEXITED(status) && !result.timedOut && !result.outputTooLarge && !result.overBudget) {
    result.exitStatus = WEXITSTATUS(status);
  } else {
    result.killed = true;
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  return result;
}

} // namespace quillory::server
