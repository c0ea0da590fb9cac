/*
 * Turns a queue's device URI into a JobPort, then turns that port and the queue's choices into the
 * configuration of a private device root. ChooseJobPort has to run first, since PrepareJob
 * branches on the toStandardOutput flag it leaves. Both return false with the reason in *error.
 */
#include "cups/job_setup.h"

#include "platform/text.h"
#include "printer_config/prn_config.h"

#include <unistd.h>

namespace quillory::cups {

namespace {

// The file the file port writes, under the device root.
constexpr const char* kFilePortName = "Testout.txt";

} // namespace

std::string FilePortPath(const PrivateDeviceRoot& root) { return root.path() + "/" + kFilePortName; }

bool ChooseJobPort(const char* deviceUri, JobPort* port, std::string* error) {
  *port = JobPort{};
  if (!deviceUri || !IsQuilloryUri(deviceUri)) {
    port->text = "standard output";
    return true;
  }
  std::string why;
  std::optional<DevicePort> parsed = ParseDeviceUri(deviceUri, &why);
  if (!parsed) {
    *error = "the device URI " + std::string(deviceUri) + " is not usable: " + why;
    return false;
  }
  port->toStandardOutput = false;
  port->port = *parsed;
  port->text = DescribePort(*parsed);
  return true;
}

bool PrepareJob(const PrivateDeviceRoot& root, const QueueChoices& choices, const JobPort& port, std::string* error) {
  PrnConfig config;
  config.driverLibrary = FromUtf8(choices.driver);
  config.paperName = FromUtf8(choices.paper);
  config.leftMargin = FromUtf8(choices.margin);
  // Starting values for both branches; ApplyPortToConfig runs after them, so what it sets for a
  // device port wins.
  config.portName = u"COM1";
  config.baudRate = u"9600";
  if (port.toStandardOutput) {
    if (::isatty(STDOUT_FILENO) == 1) {
      *error = "standard output is a terminal: send the printer stream to a file or a pipe";
      return false;
    }
    config.portType = 4;
  } else {
    // Checked before anything is written, so a device node that fails leaves no settings of this
    // job in the root.
    if (!CheckDeviceNode(port.port, error)) return false;
    ApplyPortToConfig(port.port, &config);
    for (const PlatformSetting& setting : PlatformSettingsFor(port.port))
      if (!root.WriteSetting(setting, error)) return false;
  }
  return root.WriteConfig(config, error);
}

} // namespace quillory::cups
