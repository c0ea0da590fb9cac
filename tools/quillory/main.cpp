// The Quillory command line.
#include "tools/quillory/print_command.h"
#include "tools/quillory/setup_command.h"
#include "tools/decoders/preview.h"
#include "tools/simulators/panasonic_simulator.h"

#include <cstdio>
#include <cstring>

namespace {

void Usage() {
  std::puts("usage: quillory COMMAND [ARGS]\n"
            "  setup     list the printer drivers, show or write the printer configuration\n"
            "  print     print a text or image file on the configured printer\n"
            "  preview   write the pages of a captured printer stream as PNG files\n"
            "  simulate  run a printer simulator (simulate panasonic --help)\n"
            "Run `quillory COMMAND --help` for a command's options.");
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    Usage();
    return argc < 2 ? 2 : 0;
  }
  const char* command = argv[1];
  if (!std::strcmp(command, "setup")) return quillory::cli::RunSetup(argc - 2, argv + 2);
  if (!std::strcmp(command, "print")) return quillory::cli::RunPrint(argc - 2, argv + 2);
  if (!std::strcmp(command, "preview")) return quillory::decode::RunPreview(argc - 1, argv + 1);
  if (!std::strcmp(command, "simulate")) {
    if (argc >= 3 && !std::strcmp(argv[2], "panasonic")) return RunPanasonicSimulator(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: quillory simulate panasonic [--port N | --pty] [--id HHHH] [--handshake KIND]\n"
                         "                                  [--reply N=KIND] [--count N]\n");
    return 2;
  }
  std::fprintf(stderr, "quillory: unknown command \"%s\"\n", command);
  Usage();
  return 2;
}
