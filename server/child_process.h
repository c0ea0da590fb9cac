#pragma once
// Runs a conversion program: no shell, its own small environment, a time
// limit, a memory limit, and a bound on what it may print.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillory::server {

struct ChildLimits {
  std::chrono::milliseconds time{30000};
  uint64_t maxOutputBytes = 64ull << 20;
  uint64_t memoryBytes = 1ull << 30; // address space; 0 sets no limit
  // Asked before more output is kept; false stops the program (overBudget).
  std::function<bool(size_t bytes)> mayKeep;
};

struct ChildResult {
  bool started = false;     // false: the program could not be run (see error)
  int exitStatus = -1;      // when it exited normally
  bool killed = false;      // ended by a signal, the time limit or too much output
  int signal = 0;           // the signal that ended it
  bool timedOut = false;
  bool outputTooLarge = false;
  bool overBudget = false;  // the server had no memory left for more output
  std::string output;       // what it wrote on standard output
  std::string errors;       // the start of what it wrote on standard error
  std::string error;        // why it could not be run
};

// argv[0] is a path, or a name looked up in the PATH of `environment`.
// `environment` holds "NAME=value" entries.
ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const ChildLimits& limits);

// The program's full path: `program` itself when it holds a "/", else the
// first executable of that name in the folders of `searchPath`; "" if none.
std::string FindProgram(const std::string& program, const std::string& searchPath);

} // namespace quillory::server
