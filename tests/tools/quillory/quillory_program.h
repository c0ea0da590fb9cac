#pragma once
// Runs the `quillory` program built next to the test, as a user would from a
// shell (but without one).
#include "tests/support/program_run.h"

#include <string>
#include <vector>

namespace quillory::test {

// Runs quillory with the arguments and `input` on standard input to its end;
// its two output streams are kept apart (all() gives both).
inline ProgramRun Quillory(const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgram(BuiltProgram("quillory"), args, input);
}

} // namespace quillory::test
