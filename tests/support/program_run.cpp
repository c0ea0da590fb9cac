/*
 * Starts other programs and collects their exit status and output. A ChildProcess connects three
 * pipes to the child, and a reader thread drains output and errors while the caller writes input;
 * the two texts belong to that thread until Wait has joined it. RunProgram does the whole sequence
 * in one call under one time limit. SpawnProgram is separate and leaves the descriptors and the
 * waiting to its caller.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>

extern char** environ;

namespace quillory::test {

namespace {

// Keyed by name, so a change replaces the inherited entry and a later change wins. A change
// without '=' removes the variable: "PATH=/x" replaces PATH, "PATH" drops it.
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

// The pointers lead into `texts`, which has to outlive them unchanged; exec finds the end of the
// list by the null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

} // namespace

std::string BuiltProgram(const std::string& name) {
  std::array<char, 4096> self{};
  // readlink adds no terminating zero, so the length comes from its result. For a test at
  // /b/t/one, the name "two" gives /b/t/two.
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  const std::string path(self.data(), n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/')) + "/" + name;
}

// Returns the child's process id, or -1 if fork fails; the caller has to reap the child. A program
// that cannot be executed ends with status 127, as in a shell.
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

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the test's ends out of the child. Holding a write end of its own input, it
  // would never see that input end.
  if (argv.empty() || ::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // A session of its own (no terminal: a password prompt has none to ask
  // on), no signal blocked, and SIGPIPE as a shell gives it, whatever the
  // test does with them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipeOnly;
  sigemptyset(&none);
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipeOnly);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> args(argv);
  std::vector<std::string> env = MergedEnvironment(environment);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] has to be a path. A failure comes back as the
  // return value, not in errno.
  const int spawned =
      ::posix_spawn(&pid, args[0].c_str(), &actions, &attributes, Pointers(args).data(), Pointers(env).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The child's ends are closed above, since the reader sees the end of output only when no write
  // end is left open. The test's ends are stored before the check for failure, so the destructor
  // closes them in either case.
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (spawned != 0) {
    errText_ = "cannot start " + args[0] + ": " + std::strerror(spawned);
    return;
  }
  pid_ = pid;
  // Waits on both pipes at once: reading one to its end first could leave the child stuck on the
  // other once that is full.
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
          // poll skips negative descriptors, so this drops the finished pipe from the set; the
          // destructor still closes the descriptor itself.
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
    // Reaps the killed child and joins the reader, which must be done with the pipes before they
    // are closed below.
    Wait(std::chrono::milliseconds(0));
  }
  if (reader_.joinable()) reader_.join();
  for (int fd : {in_, out_, err_})
    if (fd >= 0) ::close(fd);
}

// Writes until all is taken, the deadline passes or the child closes its end. True means that the
// pipe took every byte, not that the child has read them.
bool ChildProcess::Write(const std::string& bytes, std::chrono::milliseconds timeout) {
  if (in_ < 0) return false;
  ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  size_t done = 0;
  // The child may stop reading at any time: a write to its closed input
  // gives EPIPE instead of killing the test.
  sigset_t pipeOnly, old;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
  while (done < bytes.size()) {
    const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd writable{in_, POLLOUT, 0};
    ::poll(&writable, 1, static_cast<int>(left));
  }
  // A SIGPIPE raised by the writes is still pending in this thread. It is taken here, without
  // waiting, because restoring the mask could deliver it.
  timespec zero{0, 0};
  while (sigtimedwait(&pipeOnly, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return done == bytes.size();
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

// True when the pipe is empty and the child's main thread is blocked in read on descriptor 0, so
// it has taken everything and wants more. For "running" the number cannot be parsed, which gives
// false.
bool ChildProcess::WaitsForInput() const {
  int pending = 0;
  if (in_ < 0 || pid_ <= 0 || ::ioctl(in_, FIONREAD, &pending) != 0 || pending != 0) return false;
  // The system call the main thread is blocked in, with its arguments
  // ("running" while it runs).
  std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
  long number = -1;
  std::string descriptor;
  return call >> number >> descriptor && number == SYS_read && descriptor == "0x0";
}

void ChildProcess::Signal(int signal) {
  // The guard matters after Wait has set pid_ to -1: kill with -1 would signal every process the
  // test may reach.
  if (pid_ > 0) ::kill(pid_, signal);
}

// Closes the input first, so that a child reading to the end can finish, then checks every 5 ms.
// waitpid comes before the deadline test, so a child that has already exited is reaped even with a
// timeout of 0.
ProgramRun ChildProcess::Wait(std::chrono::milliseconds timeout) {
  CloseInput();
  ProgramRun result;
  if (pid_ > 0) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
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
    pid_ = -1;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  // Joined before the texts are copied, as the reader appends to them without a lock.
  if (reader_.joinable()) reader_.join();
  result.output = outText_;
  result.errors = errText_;
  return result;
}

// The limit covers starting, writing and waiting together: if the first two take 300 ms of 1000,
// Wait gets 700, and never less than 0. Wait is called even if the start failed, since it hands
// back the message in errors.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::string& input, int timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::milliseconds timeout(timeoutMs);
  ChildProcess child(argv, environment);
  if (child.started() && !input.empty()) child.Write(input, timeout);
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return child.Wait(std::max(std::chrono::milliseconds(0), timeout - spent));
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      int timeoutMs) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, {}, input, timeoutMs);
}

} // namespace quillory::test
