/*
 * Settles which configuration file the process reads, then loads it into a PrinterChoice.
 * ReadConfig is given no path, so the redirection, or the writing of the default file, has to come
 * before it. A named printer is first resolved to its file and then takes the same route as a file
 * given by the user.
 */
#include "tools/quillory/printer_choice.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "printer_setup/default_config.h"
#include "printer_setup/driver_catalog.h"
#include "printer_setup/named_printers.h"
#include "printer_setup/setup_writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace quillory::cli {

bool ChoosePrinter(const std::optional<std::string>& configFile, PrinterChoice* choice, std::string* error) {
  if (configFile) {
    std::error_code ec;
    // Made absolute so that the redirection does not depend on the working directory: "a.cfg"
    // given in /work becomes "/work/a.cfg".
    const std::string path = std::filesystem::absolute(*configFile, ec).string();
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
      *error = "cannot read the printer configuration " + *configFile + ": " + std::strerror(errno);
      return false;
    }
    // Opening a directory for reading can succeed on Linux, so the probe alone would not rule one
    // out.
    if (std::filesystem::is_directory(path, ec)) {
      *error = "cannot read the printer configuration " + *configFile + ": it is a directory";
      return false;
    }
    // Reached only after both checks, so a file that fails them leaves the redirection unset.
    qyRedirectDevicePath(kConfigFileName, path.c_str());
  } else if (!setup::EnsureDefaultConfig()) {
    *error = "cannot write the default printer configuration " + setup::ConfigPathInUse() + ": " + std::strerror(errno);
    return false;
  }
  choice->configPath = setup::ConfigPathInUse();
  if (!ReadConfig(&choice->config)) {
    *error = "the printer configuration is unreadable: " + choice->configPath +
             " is not a printer configuration written by `quillory setup`";
    return false;
  }
  choice->driver = setup::DriverDisplayName(ToUtf8(choice->config.driverLibrary));
  return true;
}

bool ChooseNamedPrinter(const std::string& name, PrinterChoice* choice, std::string* error) {
  if (!setup::UsePrinterConfiguration(std::nullopt, name, error)) return false;
  const std::string path = setup::NamedPrinterPath(name);
  std::error_code ec;
  // With ec given, a missing file or a failed lookup yields false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::string known;
    // The separator goes before every name but the first, so "a" and "b" become "a, b"; an empty
    // result selects the "none is named yet" wording.
    for (const std::string& other : setup::NamedPrinters()) known += (known.empty() ? "" : ", ") + other;
    *error = "no printer named \"" + name + "\" is set up (`quillory setup --name " + name +
             " --driver ...` sets it up; " + (known.empty() ? "none is named yet" : "named: " + known) + ")";
    return false;
  }
  // Passing a path selects the file branch of ChoosePrinter, which does not call
  // EnsureDefaultConfig.
  return ChoosePrinter(path, choice, error);
}

} // namespace quillory::cli
