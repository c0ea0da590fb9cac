// libFuzzer target: any text as a device URI is either refused with a reason
// or gives a port whose settings cannot inject anything into the settings
// file and whose device path is absolute and free of "." and ".." steps.
#include "cups/device_uri.h"
#include "printer_config/prn_config.h"

#include <optional>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string uri(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<quillory::cups::DevicePort> port = quillory::cups::ParseDeviceUri(uri, &error);
  if (!port) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (quillory::cups::DescribePort(*port).empty()) __builtin_trap();
  for (const auto& setting : quillory::cups::PlatformSettingsFor(*port))
    if (setting.value.find_first_of("\r\n;#[]") != std::string::npos) __builtin_trap();
  if (!port->devicePath.empty()) {
    const std::string& path = port->devicePath;
    if (path[0] != '/' || path.find("/../") != std::string::npos || path.find("/./") != std::string::npos ||
        path.ends_with("/..") || path.ends_with("/."))
      __builtin_trap();
  }
  quillory::PrnConfig config;
  quillory::cups::ApplyPortToConfig(*port, &config);
  if (config.portType != 0 && config.portType != 2 && config.portType != 3) __builtin_trap();
  return 0;
}
