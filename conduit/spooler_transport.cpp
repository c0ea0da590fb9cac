#include "conduit/spooler_transport.h"

#include "conduit/port_error.h"
#include "conduit/port_settings.h"
#include "interfaces/outlib.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

extern char** environ;

namespace quillory::conduit {

namespace {

// How long a command whose input broke is given to end, so its exit status
// can be told.
constexpr int kEndingMs = 1000;

std::vector<std::string> SplitOnSpaces(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// RAII wrappers for the spawn attribute objects.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  bool ok = posix_spawn_file_actions_init(&actions) == 0;
  ~SpawnActions() {
    if (ok) posix_spawn_file_actions_destroy(&actions);
  }
};

struct SpawnAttributes {
  posix_spawnattr_t attributes;
  bool ok = posix_spawnattr_init(&attributes) == 0;
  ~SpawnAttributes() {
    if (ok) posix_spawnattr_destroy(&attributes);
  }
};

// How a child that ended did: empty for exit status 0.
std::string HowItEnded(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status) == 0 ? std::string() : "ended with exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
  return "ended abnormally";
}

// Waits for the child for at most timeoutMs, then kills it. Empty when it
// exited with status 0, else how it ended.
std::string WaitForChild(pid_t child, int timeoutMs) {
  Deadline deadline(timeoutMs);
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return HowItEnded(status);
    if (done < 0 && errno == EINTR) continue;
    // ECHILD: the host reaps its children itself; the status is lost.
    if (done < 0) return errno == ECHILD ? std::string() : "cannot be waited for: " + SystemReason(errno);
    if (deadline.RemainingMs() == 0) break;
    ::poll(nullptr, 0, 10);
  }
  ::kill(child, SIGKILL);
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return "did not finish within " + std::to_string(timeoutMs) + " ms and was stopped";
}

} // namespace

SpoolerTransport::~SpoolerTransport() { Close(); }

int SpoolerTransport::Open() {
  if (IsOpen()) return OUTLIB_OK;
  command_ = PortSetting("spooler", "command", "lp -o raw");
  std::vector<std::string> words = SplitOnSpaces(command_);
  if (words.empty())
    return PortFailure(OUTLIB_ERR_OPEN, "no spooler command is set: name it as command= under [spooler] in " +
                                            SettingsFilePath());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return PortFailure(OUTLIB_ERR_NO_MEMORY, "cannot start the spooler command: " + SystemReason(errno));
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);

  SpawnActions actions;
  SpawnAttributes attributes;
  if (!actions.ok || !attributes.ok)
    return PortFailure(OUTLIB_ERR_NO_MEMORY, "cannot start the spooler command: out of memory");
  posix_spawn_file_actions_adddup2(&actions.actions, readEnd.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The command gets the default SIGPIPE handling and no blocked signals,
  // whatever the host process uses.
  sigset_t none, pipeOnly;
  sigemptyset(&none);
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes.attributes, &none);
  posix_spawnattr_setsigdefault(&attributes.attributes, &pipeOnly);
  posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t child = -1;
  if (int failure = ::posix_spawnp(&child, argv[0], &actions.actions, &attributes.attributes, argv.data(), environ);
      failure != 0) {
    return PortFailure(OUTLIB_ERR_OPEN, "cannot start the spooler command \"" + command_ + "\": " + SystemReason(failure));
  }
  child_ = child;
  readEnd.Reset();
  ::fcntl(writeEnd.get(), F_SETFL, ::fcntl(writeEnd.get(), F_GETFL) | O_NONBLOCK);
  Attach(std::move(writeEnd), /*readable=*/false, PortTimeoutSetting("spooler", "write_timeout_ms", 30000),
         "the spooler command \"" + command_ + "\"");
  return OUTLIB_OK;
}

int SpoolerTransport::Write(std::span<const uint8_t> bytes) {
  const int result = FdTransport::Write(bytes);
  if (result == OUTLIB_OK) return result;
  // A command that ended early closed its input: say how it ended rather
  // than only that the pipe broke. It may still be on its way out: give it
  // a moment, without stopping it.
  if (child_ >= 0) {
    int status = 0;
    Deadline moment(kEndingMs);
    pid_t done = 0;
    while ((done = ::waitpid(child_, &status, WNOHANG)) == 0 && moment.RemainingMs() > 0) ::poll(nullptr, 0, 10);
    if (done != child_) return result;
    child_ = -1;
    // A command that failed fails the close as well; one that succeeded
    // without taking everything fails only the writes.
    ended_ = HowItEnded(status);
    endedEarly_ = (ended_.empty() ? "ended" : ended_) + " before it took the whole job";
  }
  if (endedEarly_.empty()) return result;
  return PortFailure(result, "the spooler command \"" + command_ + "\" " + endedEarly_);
}

int SpoolerTransport::Close() {
  FdTransport::Close(); // end of input: the command finishes the job
  endedEarly_.clear();
  if (!ended_.empty()) {
    const std::string ended = std::exchange(ended_, std::string());
    return PortFailure(OUTLIB_ERR_WRITE, "the spooler command \"" + command_ + "\" " + ended);
  }
  if (child_ < 0) return OUTLIB_OK;
  pid_t child = child_;
  child_ = -1;
  const std::string failure = WaitForChild(child, PortTimeoutSetting("spooler", "wait_timeout_ms", 30000));
  if (failure.empty()) return OUTLIB_OK;
  return PortFailure(OUTLIB_ERR_WRITE, "the spooler command \"" + command_ + "\" " + failure);
}

} // namespace quillory::conduit
