/*
 * Builds the PPD text of the one driver named on the command line in memory, then writes it to
 * standard output or, with -o, to a file. The driver is described first, so a name that cannot be
 * loaded is answered with the installed names before any PPD is made. Warnings and the success
 * line go to standard error, which keeps them out of a PPD piped from standard output.
 */
#include "tools/quillory/cups_ppd_command.h"

#include "cups/driver_probe.h"
#include "printer_setup/driver_catalog.h"
#include "tools/command_line/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace quillory::cli {

namespace {

constexpr const char* kUsage =
    "usage: quillory cups-ppd DRIVER [-o FILE]\n"
    "Writes the CUPS PPD file of a printer driver (e.g. drv-star-tsp) to standard output or FILE:\n"
    "its papers with the page each gives, its resolution and margin choices, as the driver itself\n"
    "reports them. `quillory cups-add` writes and installs it for you.\n"
    "  -o, --output FILE   write the PPD to FILE\n";

constexpr OptionSpec kOptions[] = {{"--output", "FILE", 'o'}};

} // namespace

int RunCupsPpd(int argc, char** argv) {
  ParsedArguments parsed = ParseArguments("cups-ppd", {argv, static_cast<size_t>(argc)}, kOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  const Arguments& args = *parsed.arguments;
  if (args.Positional().size() != 1) return UsageError("cups-ppd", "name one printer driver, e.g. drv-star-tsp");
  const std::string& name = args.Positional().front();

  setup::DriverDescription description;
  if (!setup::DescribeDriver(name, &description)) {
    std::fprintf(stderr, "quillory cups-ppd: the printer driver \"%s\" cannot be loaded; the drivers here: %s\n",
                 name.c_str(), setup::InstalledDriverNames().c_str());
    return 1;
  }
  std::string ppd, error;
  cups::PpdDriver driver;
  std::vector<std::string> warnings;
  const bool made = cups::MakeDriverPpd(name, &ppd, &driver, &warnings, &error);
  // Shown before the result is checked, so warnings gathered on the way to a failure are not lost.
  for (const std::string& warning : warnings) std::fprintf(stderr, "quillory cups-ppd: %s\n", warning.c_str());
  if (!made) {
    std::fprintf(stderr, "quillory cups-ppd: %s\n", error.c_str());
    return 1;
  }
  if (std::optional<std::string> output = args.Value("--output")) {
    // Cleared so that a value left by an earlier call is not taken for the reason this write
    // failed; if the stream fails without setting errno, EIO stands in.
    errno = 0;
    std::ofstream out(*output, std::ios::binary | std::ios::trunc);
    if (out) {
      out << ppd;
      // Closing flushes what is still buffered, so a full disk shows in the stream's state at the
      // check below.
      out.close();
    }
    if (!out) {
      const int why = errno != 0 ? errno : EIO;
      std::fprintf(stderr, "quillory cups-ppd: cannot write %s: %s\n", output->c_str(), std::strerror(why));
      return 1;
    }
    std::fprintf(stderr, "Wrote %s: %s with %zu paper(s)\n", output->c_str(), driver.library.c_str(),
                 driver.papers.size());
    return 0;
  }
  std::fwrite(ppd.data(), 1, ppd.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace quillory::cli
