/*
 * Checks a user's printer choices and merges them into the stored configuration. WritePrinterSetup
 * first tests the choices as typed, then loads the driver and compares paper and margin with its
 * lists, then overlays the choices on the configuration read from disk and asks PortProblem
 * whether the result can reach a printer. Writing comes last, so a refused choice leaves the file
 * as it was. One SetupOutcome travels through these steps and collects path, driver, configuration
 * and warnings, and a fault returns it as filled so far.
 */
#include "printer_setup/setup_writer.h"

#include "interfaces/outlib.h"
#include "platform/loader.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quillory::setup {

namespace {

// A whole decimal number within [min, max].
std::optional<long> Number(std::string_view text, long min, long max) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The parse must use up the whole text: "9600x" stops at the "x" and is refused, as are a
  // leading space or "+" and a number too large for a long.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < min || value > max)
    return std::nullopt;
  return value;
}

// Quotes each item for a message: A4 and Letter become "A4", "Letter".
std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "\"" : ", \"") + item + "\"";
  return out;
}

// Works on its own copy of the outcome, so the caller's path, driver and warnings come back along
// with the fault.
SetupOutcome Fault(SetupOutcome outcome, SetupFault fault, std::string reason) {
  outcome.fault = fault;
  outcome.reason = std::move(reason);
  return outcome;
}

// The device a serial port name ("COM3") stands for: the platform setting,
// else /dev/ttyS<n-1>; empty when none.
std::string SerialDevice(const std::string& portName) {
  // "COM3" gives the number 3 and the fallback "/dev/ttyS2". COM0 has no fallback, so it works
  // only when the platform settings name a device for it.
  const auto number = Number(std::string_view(portName).substr(3), 0, 255);
  const std::string fallback = number && *number >= 1 ? "/dev/ttyS" + std::to_string(*number - 1) : "";
  char device[4096];
  qyGetPlatformSetting("ports", portName.c_str(), fallback.c_str(), device, sizeof device);
  return device;
}

// There is no built-in fallback here: an unset default comes back empty, which PortProblem turns
// into a refusal.
std::string DefaultDevice() {
  char device[4096];
  qyGetPlatformSetting("ports", "default", "", device, sizeof device);
  return device;
}

// A port time-out of the platform settings that the port library will not
// use as it stands: told as a warning, with what it uses instead.
void CheckTimeout(const char* section, const char* key, int fallbackMs, int leastMs,
                  std::vector<std::string>* warnings) {
  char text[64];
  // A setting that is absent needs no warning; the null fallback lets a negative result tell it
  // from one that is present.
  if (qyGetPlatformSetting(section, key, nullptr, text, sizeof text) < 0) return;
  const std::string where = std::string("[") + section + "] " + key + "=" + text + " in the platform settings";
  // For the TCP write time-out, "0" or "abc" gets the first warning, naming 30000 ms, and "500"
  // the second, naming 2000 ms. Where leastMs is 1 the second cannot occur, because the range
  // already starts at 1.
  const auto value = Number(text, 1, 3600000);
  if (!value)
    warnings->push_back(where + " is not a time-out from 1 to 3600000 ms: " + std::to_string(fallbackMs) +
                        " ms is used instead");
  else if (*value < leastMs)
    warnings->push_back(where + " is below " + std::to_string(leastMs) + " ms: the end of a job still waits " +
                        std::to_string(leastMs) + " ms for the printer to take the last bytes");
}

// Why a configuration cannot reach a printer, or "" when it can; adds a
// warning for a device that is not there now but may be when printing.
std::string PortProblem(PrnConfig& config, std::vector<std::string>* warnings) {
  auto missingDevice = [&](const std::string& what, const std::string& device) {
    std::error_code ec;
    // A path that cannot be examined counts as missing too. The result is only a warning, so the
    // setup is still written.
    if (!std::filesystem::exists(device, ec))
      warnings->push_back(what + " is " + device + ", which does not exist now");
  };
  switch (config.portType) {
  case OUTLIB_PORT_TCP: {
    std::string missing;
    // Builds the subject of the message, and the " and " in it later picks the verb: "address and
    // port are missing", but "port is missing".
    if (config.remoteAddress.empty()) missing = "address";
    if (config.remotePort.empty()) missing += missing.empty() ? "port" : " and port";
    if (!missing.empty()) return "a TCP printer (port type 2) needs the printer's address and port; the " + missing +
                                 (missing.find(" and ") == std::string::npos ? " is" : " are") + " missing";
    CheckTimeout("tcp", "write_timeout_ms", 30000, 2000, warnings);
    CheckTimeout("tcp", "connect_timeout_ms", 5000, 1, warnings);
    return {};
  }
  case OUTLIB_PORT_SERIAL:
  case OUTLIB_PORT_SERIAL_SPEED: {
    const std::string name = ToUtf8(config.PortName());
    if (!Number(std::string_view(name).substr(3), 0, 255))
      return "a serial printer needs a port name COM1 to COM255, not \"" + name + "\"";
    const std::string device = SerialDevice(name);
    // Reached when the number is in range but neither the settings nor the fallback gives a
    // device.
    if (device.empty())
      return "a serial printer needs a device: none is set for " + name + " (name it as " + name +
             "= under [ports] in the platform settings)";
    missingDevice(name, device);
    CheckTimeout("ports", "write_timeout_ms", 30000, 1, warnings);
    return {};
  }
  case OUTLIB_PORT_DEFAULT: {
    const std::string device = DefaultDevice();
    if (device.empty())
      return "port type 0 prints to the default device of the platform settings, and none is set "
             "(name it as default= under [ports])";
    missingDevice("the default device", device);
    return {};
  }
  // The remaining port types are accepted without a check of their target.
  default: return {};
  }
}

} // namespace

std::string ConfigPathInUse() {
  char path[4096];
  // When the path cannot be resolved, the bare file name is returned so that messages still have
  // something to show.
  return qyResolvePath(kConfigFileName, path, sizeof path) >= 0 ? std::string(path) : std::string(kConfigFileName);
}

SetupOutcome WritePrinterSetup(const PrinterChoices& choices) {
  SetupOutcome outcome;
  outcome.path = ConfigPathInUse();
  if (choices.driver.empty()) return Fault(outcome, SetupFault::kBadChoice, "a driver is needed to set up a printer");
  // Checked before the driver is loaded, so a mistyped value is reported as the user's typing
  // whatever the state of the driver.
  if (choices.portType && (*choices.portType < 0 || *choices.portType > 5))
    return Fault(outcome, SetupFault::kBadChoice,
                 "the port type must be a number from 0 to 5, not " + std::to_string(*choices.portType));
  if (choices.port && !Number(*choices.port, 1, 65535))
    return Fault(outcome, SetupFault::kBadChoice, "the TCP port must be a number from 1 to 65535, not \"" +
                                                      *choices.port + "\"");
  if (choices.baudRate && !Number(*choices.baudRate, 1, 99999999))
    return Fault(outcome, SetupFault::kBadChoice,
                 "the line speed must be in bits per second, not \"" + *choices.baudRate + "\"");
  if (choices.address && choices.address->empty())
    return Fault(outcome, SetupFault::kBadChoice, "the printer's address is empty");
  // Tested apart from DescribeDriver, which returns the same false for a malformed name and a
  // library that will not load; here the two become kBadChoice and kRefused.
  if (!qyIsBareLibraryName(choices.driver.c_str()))
    return Fault(outcome, SetupFault::kBadChoice,
                 "\"" + choices.driver +
                     "\" is not a driver name: a driver is named by its library's bare file name "
                     "(letters, digits, '-', '_' and '.', e.g. drv-pcl)");
  if (!DescribeDriver(choices.driver, &outcome.driver))
    return Fault(outcome, SetupFault::kRefused, "the driver library \"" + choices.driver +
                                                     "\" cannot be loaded; the drivers here: " + InstalledDriverNames());
  const DriverDescription& driver = outcome.driver;
  // Returns the refusal text, or "" when the value is acceptable. With no choice made it takes the
  // first item offered, or an empty string if the driver lists none; a given value must match an
  // item exactly, including case.
  auto choose = [&](const std::optional<std::string>& value, const std::vector<std::string>& offered,
                    const char* what, std::string* chosen) -> std::string {
    *chosen = value ? *value : offered.empty() ? std::string{} : offered.front();
    if (!value || std::find(offered.begin(), offered.end(), *chosen) != offered.end()) return {};
    return driver.library + " does not offer the " + what + " \"" + *chosen + "\"; it offers " + Joined(offered);
  };
  // Paper and margin left out are not kept from the old configuration: with A4 and Letter offered,
  // no choice means A4 even if Letter was stored. A stored value might not exist in the new
  // driver.
  std::string paper, margin;
  if (std::string why = choose(choices.paper, driver.papers, "paper", &paper); !why.empty())
    return Fault(outcome, SetupFault::kRefused, why);
  if (std::string why = choose(choices.margin, driver.margins, "margin", &margin); !why.empty())
    return Fault(outcome, SetupFault::kRefused, why);

  PrnConfig& config = outcome.config;
  ReadConfig(&config); // keep what the new choices do not replace
  // The configuration names the library with ".dll" whatever the user typed: "drv-pcl" is stored
  // as "drv-pcl.dll".
  config.driverLibrary = FromUtf8(driver.library + ".dll");
  config.paperName = FromUtf8(paper);
  config.leftMargin = FromUtf8(margin);
  if (choices.portType) config.portType = *choices.portType;
  if (choices.portName) config.portName = FromUtf8(*choices.portName);
  // The defaults fill only what neither the choices nor the old configuration supplied, and they
  // are set for every port type.
  if (config.portName.empty()) config.portName = u"COM1";
  if (choices.baudRate) config.baudRate = FromUtf8(*choices.baudRate);
  if (config.baudRate.empty()) config.baudRate = u"9600";
  if (choices.address) config.remoteAddress = FromUtf8(*choices.address);
  if (choices.port) config.remotePort = FromUtf8(*choices.port);
  // Must follow the merge: choosing only port type 2 is fine when the stored configuration already
  // holds an address and port.
  if (std::string why = PortProblem(config, &outcome.warnings); !why.empty())
    return Fault(outcome, SetupFault::kRefused, why);
  // Stamped on each write, replacing whatever version was read.
  config.version = std::u16string(kConfigVersion);
  if (!WriteConfig(config))
    return Fault(outcome, SetupFault::kWriteFailed, "cannot write " + outcome.path + ": " + std::strerror(errno));
  return outcome;
}

} // namespace quillory::setup
