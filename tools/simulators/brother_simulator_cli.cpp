// The command-line front of the Brother MW140 simulator.
#include "tools/command_line/command_line.h"
#include "tools/simulators/brother_simulator.h"
#include "tools/simulators/simulator_cli.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Names the command in usage errors and in the messages on stderr.
constexpr const char* kCommand = "simulate brother";

constexpr const char* kUsage =
    "usage: quillory simulate brother [--port N | --pty] [--pages DIR] [--status BLOCKS]\n"
    "                                 [--at-start BLOCKS] [--after-sheet N=BLOCKS]... [--count N]\n"
    "A Brother MW140 sheet printer: it takes the driver's raster stream, saves every sheet it\n"
    "feeds out as DIR/sheet-N.png (default: the current folder) and answers with status blocks.\n"
    "  --port N               listen on 127.0.0.1:N (0 or absent: a free port)\n"
    "  --pty                  use a pseudo-terminal instead and print its path\n"
    "  --pages DIR            where the sheets go\n"
    "  --status BLOCKS        what the printer answers at every moment not named below (default ready)\n"
    "  --at-start BLOCKS      its answer when the driver initialises it\n"
    "  --after-sheet N=BLOCKS its answer after sheet N (from 1; repeatable)\n"
    "  --count N              stop after N sheets\n"
    "BLOCKS: states joined by commas, each one 32-byte status block: ready, paper-out, jam, fault\n"
    "(e.g. ready,ready,jam); \"silent\" sends none.\n"
    "The driver waits 17.6 s after every sheet while the printer feeds it out; to skip that wait\n"
    "when trying it here, set percent=0 under [waits] in platform.ini in the device root.\n";

// An entry without a value name, such as --pty, is a plain switch.
const quillory::cli::OptionSpec kOptions[] = {
    {"--port", "N"},           {"--pty"},           {"--pages", "DIR"}, {"--status", "BLOCKS"},
    {"--at-start", "BLOCKS"},  {"--after-sheet", "N=BLOCKS"},           {"--count", "N"},
};

// An absent option succeeds and leaves *blocks as it was, so the caller's default stands. On
// false, *status holds the exit status to return.
bool ParseBlocksOption(const std::optional<std::string>& value, const char* option, quillory::sim::StatusBlocks* blocks,
                       int* status) {
  if (!value) return true;
  if (quillory::sim::ParseStatusBlocks(*value, blocks)) return true;
  *status = quillory::cli::UsageError(kCommand, std::string(option) + " takes states joined by commas "
                                                "(ready, paper-out, jam, fault) or \"silent\", not \"" +
                                                    *value + "\"");
  return false;
}

} // namespace

int RunBrotherSimulator(int argc, char** argv) {
  using namespace quillory;
  using namespace quillory::sim;
  // Skips the command's name in argv[0]. With argc 0 the length is 0 rather than -1, which would
  // become a huge size.
  const cli::ParsedArguments parsed =
      cli::ParseArguments(kCommand, std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0), kOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  const cli::Arguments& args = *parsed.arguments;
  if (!args.Positional().empty()) return cli::UsageError(kCommand, "unexpected argument " + args.Positional()[0]);

  BrotherSimulator::Options options;
  // Zero has a meaning in both: port 0 asks for a free port, and count 0 means no limit. That is
  // why --count accepts numbers from 1 only.
  long port = 0, count = 0;
  if (auto value = args.Value("--port")) {
    auto number = cli::ParseInteger(*value, 0, 65535);
    if (!number) return cli::UsageError(kCommand, "--port takes a port number from 0 to 65535");
    port = *number;
  }
  if (auto value = args.Value("--count")) {
    auto number = cli::ParseInteger(*value, 1, 1000000);
    if (!number) return cli::UsageError(kCommand, "--count takes a number of sheets from 1");
    count = *number;
  }
  int status = 0;
  if (!ParseBlocksOption(args.Value("--status"), "--status", &options.afterSheet, &status)) return status;
  // The order matters: --status fills afterSheet, the copy makes it the start answer too, and
  // --at-start may then replace that. So "--status jam --at-start ready" starts with ready and
  // answers jam after sheets, while "--status jam" alone gives jam at both moments.
  options.atStart = options.afterSheet;
  if (!ParseBlocksOption(args.Value("--at-start"), "--at-start", &options.atStart, &status)) return status;
  for (const std::string& item : args.Values("--after-sheet")) {
    const size_t eq = item.find('=');
    // In "2=ready,jam" eq is 1, so the number comes from "2" and the blocks from "ready,jam".
    // Without an equals sign the number is parsed from empty text, and the test of eq below comes
    // first, so the blocks are not parsed at all.
    const auto number = cli::ParseInteger(item.substr(0, eq == std::string::npos ? 0 : eq), 1, 1000000);
    StatusBlocks blocks;
    if (eq == std::string::npos || !number || !ParseStatusBlocks(item.substr(eq + 1), &blocks))
      return cli::UsageError(kCommand, "--after-sheet takes N=BLOCKS, e.g. 2=ready,jam, not \"" + item + "\"");
    // When the same sheet is named twice, the later option replaces the earlier one.
    options.afterSheetNumber[static_cast<int>(*number)] = blocks;
  }
  options.pageFolder = args.Value("--pages").value_or(".");
  options.keepInMemory = false; // the sheets are in their files; a long run must not grow

  std::error_code ec;
  // Tested before the printer starts, so a wrong folder ends the run at once instead of failing at
  // each sheet. The folder is not created here, and the form with ec reports false rather than
  // throwing.
  if (!std::filesystem::is_directory(options.pageFolder, ec)) {
    std::fprintf(stderr, "quillory %s: %s is not a folder\n", kCommand, options.pageFolder.c_str());
    return 1;
  }

  BrotherSimulator simulator(options);
  // Atomic because the observer raises it on the simulator's thread while this one reads it.
  std::atomic<long> sheets{0};
  simulator.SetObserver([&](const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Output to a pipe or file is buffered; flushing shows each line as it happens.
    std::fflush(stdout);
    // Relies on the wording in BrotherSimulator::Received: "sheet 3 fed out" counts, while "status
    // after sheet 3: ready" starts with another word and does not. Changing that text would break
    // --count and the final total.
    if (line.starts_with("sheet ")) ++sheets;
  });
  const bool pty = args.Has("--pty");
  if (pty ? !simulator.StartPseudoTerminal() : !simulator.StartTcp(static_cast<int>(port))) {
    if (pty)
      std::fprintf(stderr, "quillory %s: cannot open a pseudo-terminal\n", kCommand);
    else
      std::fprintf(stderr, "quillory %s: cannot listen on 127.0.0.1:%ld (in use?)\n", kCommand, port);
    return 1;
  }
  AnnounceLine("Brother MW140", pty, simulator.devicePath(), simulator.port());
  // With count 0 this condition stays false, so the number of sheets does not end the run.
  WaitUntilDone([&] { return count != 0 && sheets.load() >= count; });
  // Must come before the function returns: sheets is declared after simulator and so is destroyed
  // first, while the observer still refers to it. It also settles the figures printed below.
  simulator.Stop();
  std::printf("%ld sheets, %d initialisations\n", sheets.load(), simulator.initialisations());
  // A stream fault is printed but leaves the exit status at 0.
  const std::string fault = simulator.streamError();
  if (!fault.empty()) std::printf("first stream fault: %s\n", fault.c_str());
  return 0;
}
