#pragma once
// Which printer configuration a command prints with: the device root's
// "prnt.cfg" (written with the defaults when there is none), or a file named
// with --config for this run only.
#include "printer_config/prn_config.h"

#include <optional>
#include <string>

namespace quillory::cli {

struct PrinterChoice {
  std::string configPath; // host path of the configuration in use
  PrnConfig config;
  std::string driver;     // the driver as a user names it ("drv-pcl")
};

// Makes every library of this process read `configFile` instead of the
// device root's "prnt.cfg" when it is given. False, with the reason in
// *error, when the configuration cannot be used (missing, unreadable,
// corrupt); an existing file is never replaced.
bool ChoosePrinter(const std::optional<std::string>& configFile, PrinterChoice* choice, std::string* error);

// The same for a named printer (`quillory setup --name NAME`), which must be set up.
bool ChooseNamedPrinter(const std::string& name, PrinterChoice* choice, std::string* error);

} // namespace quillory::cli
