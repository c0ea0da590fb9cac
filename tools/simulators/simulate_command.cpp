/*
 * Picks a printer simulator by name from a fixed table and hands it the command's arguments. The
 * same table feeds the lookup and the usage text, so a new entry is runnable and listed at once.
 * The chosen simulator's return value becomes the command's own.
 */
#include "tools/simulators/simulate_command.h"

#include "tools/command_line/command_line.h"
#include "tools/simulators/brother_simulator.h"
#include "tools/simulators/oneil_8i_simulator.h"
#include "tools/simulators/panasonic_simulator.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace quillory::sim {

namespace {

struct Simulator {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv); // argv[0] is the simulator's name
};

// One line per simulated printer.
const Simulator kSimulators[] = {
    {"panasonic", "a Panasonic roll printer (packet protocol, raster and native)", RunPanasonicSimulator},
    {"brother", "a Brother MW140 sheet printer (raster stream, status blocks, sheets as PNG)", RunBrotherSimulator},
    {"oneil-8i", "an O'Neil 8i in text mode that answers status queries", RunOneil8iSimulator},
};

void Usage(FILE* to) {
  std::fprintf(to, "usage: quillory simulate NAME [OPTIONS]\n"
                   "Runs a printer that answers, on TCP loopback or a pseudo-terminal, to try a driver\n"
                   "without the printer. Printers:\n");
  for (const auto& s : kSimulators) std::fprintf(to, "  %-12s %s\n", s.name, s.summary);
  std::fprintf(to, "Run `quillory simulate NAME --help` for a printer's options.\n");
}

} // namespace

int RunSimulate(int argc, char** argv) {
  // With no arguments there is no argv[0] to read, so this test has to come first.
  if (argc < 1) return cli::UsageError("simulate", "name the printer to simulate");
  const std::string_view name = argv[0];
  if (name == "--help" || name == "-h") {
    Usage(stdout);
    return 0;
  }
  // The match is exact: "oneil-8i" runs, "oneil" falls through to the error. argv goes on
  // unshifted, so a simulator finds its own options from argv[1].
  for (const auto& s : kSimulators)
    if (name == s.name) return s.run(argc, argv);
  return cli::UsageError("simulate", "unknown printer \"" + std::string(name) + "\"");
}

} // namespace quillory::sim
