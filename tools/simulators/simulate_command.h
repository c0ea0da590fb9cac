#pragma once
// `quillory simulate NAME ...`: runs one of the printer simulators.
namespace quillory::sim {

// argv holds the arguments after "simulate" (argv[0] is the simulator's name).
int RunSimulate(int argc, char** argv);

} // namespace quillory::sim
