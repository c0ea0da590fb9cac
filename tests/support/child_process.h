#pragma once
// Running a program of ours (or a system tool) from a test, the way a shell
// or the print scheduler would: no shell, its own environment changes, bytes
// on its standard input, standard output and standard error collected apart,
// and a time-out after which it is killed.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quillory::test {

struct ProgramResult {
  int status = -1; // exit status; -1 when it did not exit normally
  int signal = 0;  // the signal that ended it, if one did
  bool timedOut = false;
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  // argv[0] is the program's path. Each environment entry is "NAME=VALUE"
  // (set) or "NAME" (removed); the rest of the environment is the test's.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
  ~ChildProcess(); // kills a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // Writes to the child's standard input; false when it no longer reads.
  bool Write(const std::string& bytes);
  void CloseInput();
  // True once the child has read everything written so far.
  bool InputDrained() const;
  void Signal(int signal);
  // Closes the input, waits for the end (killing the child after the time-out).
  ProgramResult Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outText_, errText_;
  std::thread reader_;
};

// Runs a program to its end with `input` on its standard input.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                         const std::string& input = {}, std::chrono::milliseconds timeout = std::chrono::seconds(60));

} // namespace quillory::test
