/*
 * Lists printer drivers, shows the printer configuration or writes a new one. RunSetup parses the
 * options, selects the configuration file and then picks one of ListAll, Show and Write. The
 * selection is state held by the setup library: Show asks it for the path in use and is handed
 * none, so selecting must come first. Bad options end as usage errors, other failures go through
 * Fail and exit with 1.
 */
#include "tools/quillory/setup_command.h"

#include "platform/loader.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "printer_config/prn_config.h"
#include "printer_setup/driver_catalog.h"
#include "printer_setup/named_printers.h"
#include "printer_setup/setup_writer.h"
#include "tools/command_line/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace quillory::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: quillory setup                      list the printer drivers and their choices\n"
    "       quillory setup --show               show the printer configuration\n"
    "       quillory setup --driver NAME [--paper P] [--margin M] [--port-type 0-5]\n"
    "                      [--port-name COMn] [--baud N] [--address HOST] [--port N]\n"
    "                                           write the printer configuration (paper and\n"
    "                                           margin must be ones the driver lists;\n"
    "                                           default: its first)\n"
    "\n"
    "  --config FILE   show or write this file instead of prnt.cfg in the device root\n"
    "                  (print with it: `quillory print --config FILE ...`)\n"
    "  --name NAME     show or write the printer named NAME, kept beside the default\n"
    "                  one as printers/NAME.cfg in the device root (print on it:\n"
    "                  `quillory print -d NAME ...`)\n"
    "  -h, --help      this text\n"
    "\n"
    "Port types: 0 the default device of the platform settings, 1 a serial line at\n"
    "57600 baud, 2 a TCP connection to --address and --port, 3 a serial line at --baud,\n"
    "4 the file Testout.txt in the device root, 5 the system print spooler.\n";

const OptionSpec kOptions[] = {
    {"--show"},          {"--driver", "NAME"},  {"--paper", "PAPER"},   {"--margin", "INCHES"}, {"--port-type", "TYPE"},
    {"--port-name", "COMn"}, {"--baud", "N"},   {"--address", "HOST"}, {"--port", "N"},        {"--config", "FILE"},
    {"--name", "NAME"},
};

// Any one of these options makes the command write. --config and --name are absent because they
// only choose the file and go with --show too. A new option that changes the configuration belongs
// here as well as in kOptions, or giving it alone would just list the drivers.
constexpr const char* kWriteOptions[] = {"--driver", "--paper",   "--margin",  "--port-type",
                                         "--port-name", "--baud", "--address", "--port"};

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillory setup: %s\n", message.c_str());
  return 1;
}

// Puts each item in quotes, so that names with spaces stay distinct: A4 and Letter become "A4",
// "Letter". An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "\"" : ", \"") + item + "\"";
  return out;
}

// Finding no driver at all counts as a failure, so scripts see exit status 1 rather than an empty
// list.
int ListAll() {
  auto drivers = setup::ListDrivers();
  if (drivers.empty()) return Fail("no printer driver libraries were found");
  for (const auto& d : drivers) {
    std::printf("%s\n  printer: %s (version %s)\n  papers:  %s\n  margins: %s\n  modes:   %s\n", d.library.c_str(),
                d.printerName.c_str(), d.version.c_str(), Joined(d.papers).c_str(), Joined(d.margins).c_str(),
                Joined(d.modes).c_str());
  }
  return 0;
}

int Show() {
  const std::string path = setup::ConfigPathInUse();
  std::error_code ec;
  // Checked before reading because ReadConfig answers only yes or no: this way a printer never set
  // up gets a different message from a damaged file.
  if (!std::filesystem::exists(path, ec)) return Fail("no printer is set up: " + path + " does not exist");
  PrnConfig config;
  if (!ReadConfig(&config))
    return Fail("the printer configuration is unreadable: " + path + " is not a printer configuration");
  // The converted strings are temporaries that live until the whole printf call ends, which keeps
  // their c_str() pointers valid there. Don't store such a pointer for later use.
  auto u = [](const std::u16string& s) { return ToUtf8(s); };
  std::printf("configuration:  %s\nversion:        %s\ndriver:         %s\npaper:          %s\nmargin:         %s\n"
              "port type:      %d\nport name:      %s\nbaud rate:      %s\nremote address: %s\nremote port:    %s\n",
              path.c_str(), u(config.version).c_str(), setup::DriverDisplayName(u(config.driverLibrary)).c_str(),
              u(config.paperName).c_str(), u(config.leftMargin).c_str(), config.portType, u(config.portName).c_str(),
              u(config.baudRate).c_str(), u(config.remoteAddress).c_str(), u(config.remotePort).c_str());
  return 0;
}

// Checks the numbers here and leaves driver, paper and margin to WritePrinterSetup. Options that
// were not given travel as empty optionals, which keeps "not given" distinct from an empty text.
int Write(const Arguments& args) {
  auto driverName = args.Value("--driver");
  if (!driverName) return UsageError("setup", "--driver is needed to write a configuration");
  setup::PrinterChoices choices;
  choices.driver = *driverName;
  if (auto text = args.Value("--port-type")) {
    auto type = ParseInteger(*text, 0, 5);
    // Tests whether a number was parsed, not its value, so port type 0 is accepted.
    if (!type) return UsageError("setup", "the port type must be a number from 0 to 5, not \"" + *text + "\"");
    choices.portType = static_cast<int>(*type);
  }
  // The number is only checked: choices.port receives the text as typed, since the configuration
  // holds the remote port as text. A missing --port skips the check. The baud rate below is
  // handled the same way, with a range of 1 to 99999999.
  if (auto port = args.Value("--port"); port && !ParseInteger(*port, 1, 65535))
    return UsageError("setup", "--port takes a TCP port from 1 to 65535, not \"" + *port + "\"");
  if (auto baud = args.Value("--baud"); baud && !ParseInteger(*baud, 1, 99999999))
    return UsageError("setup", "--baud takes a line speed in bits per second, not \"" + *baud + "\"");
  choices.paper = args.Value("--paper");
  choices.margin = args.Value("--margin");
  choices.portName = args.Value("--port-name");
  choices.baudRate = args.Value("--baud");
  choices.address = args.Value("--address");
  choices.port = args.Value("--port");
  const setup::SetupOutcome outcome = setup::WritePrinterSetup(choices);
  // Printed before the fault is looked at, so warnings appear even when the set-up then fails.
  for (const std::string& warning : outcome.warnings) std::fprintf(stderr, "quillory setup: warning: %s\n", warning.c_str());
  switch (outcome.fault) {
  case setup::SetupFault::kNone: break;
  // A choice that was turned down is the caller's mistake and ends as a usage error; a refusal or
  // a failed write exits with 1.
  case setup::SetupFault::kBadChoice: return UsageError("setup", outcome.reason);
  case setup::SetupFault::kRefused:
  case setup::SetupFault::kWriteFailed: return Fail(outcome.reason);
  }
  // Reports the outcome, not the choices, so that values the user left out, such as the paper, are
  // shown as they were filled in.
  std::printf("Printer set up: %s (%s), paper \"%s\", margin \"%s\", port type %d, in %s\n",
              outcome.driver.printerName.c_str(), outcome.driver.library.c_str(), ToUtf8(outcome.config.paperName).c_str(),
              ToUtf8(outcome.config.leftMargin).c_str(), outcome.config.portType, outcome.path.c_str());
  return 0;
}

} // namespace

// The order matters: conflicting options are rejected first, then the configuration is selected,
// and only then is anything shown or written.
int RunSetup(int argc, char** argv) {
  ParsedArguments parsed = ParseArguments("setup", {argv, static_cast<size_t>(argc)}, kOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  const Arguments& args = *parsed.arguments;
  if (!args.Positional().empty()) return UsageError("setup", "unexpected argument \"" + args.Positional()[0] + "\"");
  if (args.Has("--config") && args.Has("--name"))
    return UsageError("setup", "--config and --name each choose the configuration: give one of them");
  std::string reason;
  // Must precede Show and Write, neither of which is told about --config or --name. Without either
  // option both arguments are empty.
  if (!setup::UsePrinterConfiguration(args.Value("--config"), args.Value("--name"), &reason))
    return UsageError("setup", reason);
  const bool writes = std::any_of(std::begin(kWriteOptions), std::end(kWriteOptions),
                                  [&](const char* option) { return args.Has(option); });
  if (args.Has("--show")) {
    // Refused rather than ignored: with `--show --paper A4` the user might otherwise believe the
    // paper had been changed.
    if (writes) return UsageError("setup", "--show does not go with options that write the configuration");
    return Show();
  }
  if (writes) {
    // The folder for named printers is made only when writing, so --show with an unknown name
    // leaves nothing behind. A folder that already exists is no error, and the error code keeps
    // the call from throwing.
    if (auto name = args.Value("--name")) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(setup::NamedPrinterPath(*name)).parent_path(), ec);
    }
    // Reached by any write option, so `--paper A4` alone gets the message that --driver is needed.
    return Write(args);
  }
  // Also reached with just --config or --name, which by themselves ask for neither showing nor
  // writing.
  return ListAll();
}

} // namespace quillory::cli
