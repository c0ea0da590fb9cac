// The Quillory command line: one table of commands, each in its own file.
#include "platform/loader.h"
#include "tools/decoders/preview.h"
#include "tools/quillory/more_commands.h"
#include "tools/quillory/print_command.h"
#include "tools/quillory/status_command.h"
#include "tools/quillory/setup_command.h"
#include "tools/quillory/sheets_command.h"
#include "tools/simulators/simulate_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>

namespace {

// One row of the command table. Usage prints the name and summary, Find compares the name, and Run
// decides by the pointer whether the command is called here or handed to RunMore.
struct Command {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv); // the arguments after the command's name; null: in the plug-in
};

// RunPreview is given the command's own name in slot 0, as a main function would be, so the
// arguments are widened by one to the left. That is valid only because both callers in main pass a
// pointer with the command's name just before it.
int RunPreviewCommand(int argc, char** argv) { return quillory::decode::RunPreview(argc + 1, argv - 1); }

// Usage prints the rows in this order, with names padded to 10 characters. A row with a null
// function needs a row of the same name in QyRunMoreCommand's table, or the plug-in answers -1.
const Command kCommands[] = {
    {"setup", "list the printer drivers, show or write the printer configuration", quillory::cli::RunSetup},
    {"print", "print files on the configured printer", quillory::cli::RunPrint},
    {"status", "ask the configured printer for its status", quillory::cli::RunStatus},
    {"sheets", "list the sheets of a spreadsheet (name, rows, columns)", quillory::cli::RunSheets},
    {"preview", "write the pages of a captured printer stream as PNG files", RunPreviewCommand},
    {"simulate", "run a printer simulator (quillory simulate --help lists them)", quillory::sim::RunSimulate},
    {"convert", "convert a .doc or .pdf document on a conversion server", nullptr},
    {"users", "list or create the users of a conversion server", nullptr},
    {"accounts", "list, add, delete the remote accounts, or choose the default", nullptr},
    {"register", "register the automation server for scripts (--unregister removes it)", nullptr},
    {"cups-ppd", "write the CUPS PPD file of a printer driver", nullptr},
    {"cups-add", "add a CUPS print queue that prints through a printer driver", nullptr},
    {"mail", "list the messages of the mail stores, or print one", nullptr},
};

void Usage(FILE* to) {
  std::fprintf(to, "usage: quillory COMMAND [ARGS]\n       quillory --version\n\nCommands:\n");
  for (const auto& c : kCommands) std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(to, "  %-10s %s\n", "help", "this text, or `quillory help COMMAND` for a command's options");
  std::fprintf(to, "\nRun `quillory COMMAND --help` for a command's options.\n");
}

// Runs a command of the plug-in; 1 with the reason when it cannot be loaded.
int RunMore(const Command& command, int argc, char** argv) {
  // The library is not released afterwards, since the function found in it is about to run. A
  // library that cannot be loaded and one without the entry both end in the message below.
  QyLibrary library = qyLoadLibrary(quillory::cli::kMoreCommandsLibrary);
  auto run = library ? reinterpret_cast<QyRunMoreCommandFunction>(qyGetProcAddress(library, quillory::cli::kMoreCommandsEntry))
                     : nullptr;
  if (!run) {
    // Starts as an empty string, so the message can be printed whatever the search path call
    // writes.
    char searched[4096] = "";
    qyLibrarySearchPath(searched, sizeof searched);
    std::fprintf(stderr, "quillory %s: cannot load %s.so (searched %s)\n", command.name,
                 quillory::cli::kMoreCommandsLibrary, searched);
    return 1;
  }
  // A name the plug-in does not have comes back as -1, which main returns as the exit status; the
  // shell sees 255.
  return run(command.name, argc, argv);
}

int Run(const Command& command, int argc, char** argv) {
  return command.run ? command.run(argc, argv) : RunMore(command, argc, argv);
}

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid for the whole run; null means there is no such command.
const Command* Find(std::string_view name) {
  for (const auto& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// What a command printed must reach standard output: a full disk or a
// closed pipe fails the command, never a silent success.
int Finished(int status) {
  // Cleared so that an error left over from the command itself is not given as the reason the
  // output failed.
  errno = 0;
  // The C++ stream goes first because it may pass its text on to stdout, which the fflush below
  // then writes out.
  std::cout.flush();
  const bool coutFailed = !std::cout;
  // fflush alone would miss a write that failed earlier, when the buffer was already emptied;
  // ferror remembers it. In that case errno may still be 0 and the message carries no reason.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || coutFailed) {
    const int error = errno;
    std::fprintf(stderr, "quillory: cannot write to standard output%s%s\n", error ? ": " : "",
                 error ? std::strerror(error) : "");
    // A command that failed keeps its own status, so 2 stays 2 and only 0 turns into 1.
    return status == 0 ? 1 : status;
  }
  return status;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h") {
    Usage(stdout);
    return Finished(0);
  }
  if (command == "--version") {
    std::printf("quillory %s\n", QUILLORY_VERSION);
    return Finished(0);
  }
  if (command == "help") {
    if (argc < 3 || std::string_view(argv[2]) == "--help" || std::string_view(argv[2]) == "-h") {
      Usage(stdout);
      return Finished(0);
    }
    const Command* c = Find(argv[2]);
    if (!c) {
      std::fprintf(stderr, "quillory help: unknown command \"%s\"\n", argv[2]);
      return 2;
    }
    // A writable array, as commands take char* and not a literal. The list copies the shape of
    // main's argv, with the name in front and a null at the end, so RunPreviewCommand can step
    // back one slot here too.
    char help[] = "--help";
    char* helpArgs[] = {argv[2], help, nullptr};
    return Finished(Run(*c, 1, helpArgs + 1));
  }
  if (const Command* c = Find(command)) {
    // --version goes with every command, before a "--" that ends the options.
    for (int i = 2; i < argc && std::string_view(argv[i]) != "--"; ++i) {
      if (std::string_view(argv[i]) == "--version") {
        std::printf("quillory %s\n", QUILLORY_VERSION);
        return Finished(0);
      }
    }
    // With `quillory print -n 2 a.txt` argc is 5, and the command gets 3 arguments starting at
    // "-n".
    return Finished(Run(*c, argc - 2, argv + 2));
  }
  std::fprintf(stderr, "quillory: unknown command \"%s\"\n", argv[1]);
  Usage(stderr);
  return 2;
}
