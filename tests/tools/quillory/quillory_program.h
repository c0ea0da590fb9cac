#pragma once
// Runs the `quillory` program built next to the test, as a user would from a
// shell (but without one), collecting what it writes.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace quillory::test {

inline std::string QuilloryProgram() {
  std::array<char, 4096> self{};
  ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::string path(self.data(), n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/')) + "/quillory";
}

struct ProgramRun {
  int status;
  std::string output; // standard output and standard error together
};

// The program started with the arguments (no shell); its standard output
// and standard error both go into `output`, the read end of a pipe.
struct StartedProgram {
  pid_t pid = -1;
  int output = -1;
};

inline StartedProgram StartQuillory(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::string program = QuilloryProgram();
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

// Runs the program with the arguments to its end, collecting what it writes.
inline ProgramRun Quillory(const std::vector<std::string>& args) {
  const StartedProgram started = StartQuillory(args);
  if (started.output < 0) return {-1, ""};
  std::string output;
  char buf[4096];
  for (ssize_t n; (n = read(started.output, buf, sizeof buf)) > 0;) output.append(buf, static_cast<size_t>(n));
  close(started.output);
  int status = 0;
  waitpid(started.pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

} // namespace quillory::test
