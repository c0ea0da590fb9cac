#pragma once
// Writing a printer configuration from a user's choices, the one way every
// set-up front end does it (`quillory setup`, setdeck): the driver must load,
// paper and margin must be ones it lists, and the port must be able to reach
// a printer. Choices left out keep what the configuration already holds.
#include "printer_config/prn_config.h"
#include "printer_setup/driver_catalog.h"

#include <optional>
#include <string>
#include <vector>

namespace quillory::setup {

struct PrinterChoices {
  std::string driver{};                 // a bare library name, "drv-pcl" (".dll"/".so" allowed)
  std::optional<std::string> paper{};    // default: the driver's first
  std::optional<std::string> margin{};   // default: the driver's first
  std::optional<int> portType{};         // 0-5
  std::optional<std::string> portName{}; // "COMn"
  std::optional<std::string> baudRate{};
  std::optional<std::string> address{};  // host of port type 2
  std::optional<std::string> port{};     // TCP port of port type 2
};

enum class SetupFault {
  kNone,
  kBadChoice,   // a choice is malformed (not a driver name, a port out of range): the user's typing
  kRefused,     // well-formed, but it cannot print (driver missing, paper not offered, no address)
  kWriteFailed, // the file could not be written
};

struct SetupOutcome {
  SetupFault fault = SetupFault::kNone;
  std::string reason;                // why, when there is a fault
  std::vector<std::string> warnings; // written, but the user should know (a serial device not there now)
  DriverDescription driver;          // the driver chosen, once it loaded
  PrnConfig config;                  // what was written
  std::string path;                  // the file written (or that would have been)
};

// Checks the choices and, when they can print, writes them to "prnt.cfg" as
// it is resolved now (see UsePrinterConfiguration). Nothing is written when
// a fault is returned.
SetupOutcome WritePrinterSetup(const PrinterChoices& choices);

// The host path "prnt.cfg" resolves to now.
std::string ConfigPathInUse();

} // namespace quillory::setup
