#pragma once
// Runs a program of the build as a user would: no shell, arguments as given,
// text on its standard input, its output and exit status collected.
#include <string>
#include <vector>

namespace quillory::test {

struct ProgramRun {
  int status = -1;    // exit status, -1 when it did not exit normally
  std::string output; // standard output
  std::string errors; // standard error
  // Both streams, standard output first: for a message whichever stream it is on.
  std::string all() const { return output + errors; }
};

// The path of a program built beside the running test ("quillory").
std::string BuiltProgram(const std::string& name);

// Starts the program in a session of its own (no terminal), its standard
// input, output and error on the descriptors given; returns its process id.
int SpawnProgram(const std::string& program, const std::vector<std::string>& args, int in, int out, int err);

// Runs the program with `input` on its standard input and waits for it; a
// program still running after timeoutMs is killed (status -1).
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = "",
                      int timeoutMs = 60000);

} // namespace quillory::test
