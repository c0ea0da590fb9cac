#pragma once
// Runs the `quillory` program built next to the test, as a user would from a
// shell (but without one).
#include "tests/support/program_run.h"

#include <string>
#include <vector>

namespace quillory::test {

// Runs quillory with the arguments to its end; `output` holds what it wrote
// to standard output followed by what it wrote to standard error.
inline ProgramRun Quillory(const std::vector<std::string>& args) {
  ProgramRun run = RunProgram(BuiltProgram("quillory"), args);
  run.output += run.errors;
  return run;
}

} // namespace quillory::test
