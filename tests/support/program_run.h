#pragma once
// Runs a program of the build (or a system tool) as a user, a shell or the
// print scheduler would: no shell, arguments as given, in a session of its
// own (no terminal), with its own environment changes if asked, bytes on its
// standard input, standard output and standard error collected apart, and a
// time-out after which it is killed.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quillory::test {

struct ProgramRun {
  int status = -1;       // exit status, -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, if one did
  bool timedOut = false; // killed after the time-out
  std::string output;    // standard output
  std::string errors;    // standard error
  // Both streams, standard output first: for a message whichever stream it is on.
  std::string all() const { return output + errors; }
};

// The path of a program built beside the running test ("quillory").
std::string BuiltProgram(const std::string& name);

// Starts the program in a session of its own (no terminal), its standard
// input, output and error on the descriptors given; returns its process id.
int SpawnProgram(const std::string& program, const std::vector<std::string>& args, int in, int out, int err);

// A running program whose input the test writes while it runs and which it
// may signal, e.g. to cancel a job in the middle of a page.
class ChildProcess {
 public:
  // argv[0] is the program's path. Each environment entry is "NAME=VALUE"
  // (set) or "NAME" (removed); the rest of the environment is the test's.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
  ~ChildProcess(); // kills a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // Writes to the child's standard input; false when it stopped reading or
  // did not take everything within the time-out.
  bool Write(const std::string& bytes, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  void CloseInput();
  // True once the child has read everything written so far and waits in
  // read() on its standard input for more: it has done all it can with what
  // it was given. Says nothing of its other threads.
  bool WaitsForInput() const;
  void Signal(int signal);
  // Closes the input, waits for the end (killing the child after the time-out).
  ProgramRun Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outText_, errText_;
  std::thread reader_;
};

// Runs the program with `input` on its standard input and waits for it; a
// program still running after timeoutMs is killed (status -1, timedOut).
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = "",
                      int timeoutMs = 60000);

// The same with changes to its environment (as ChildProcess takes them),
// argv[0] being the program.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::string& input = "", int timeoutMs = 60000);

} // namespace quillory::test
