#pragma once
// The device URIs of our CUPS backend: the ports of the port library written
// as URIs a print queue can name.
//
//   quillory://tcp/HOST:PORT           a printer on the network (raw, usually 9100);
//                                      an IPv6 address goes in brackets
//   quillory://serial/COMn?baud=N      a serial line by its COM name (COM1 to COM9,
//                                      the platform's mapping, default /dev/ttyS<n-1>)
//   quillory://serial/DEVICE?baud=N    a serial line by its device, e.g.
//                                      quillory://serial/dev/ttyUSB0?baud=19200
//   quillory://device/DEVICE[?baud=N]  a printer device written directly, e.g.
//                                      quillory://device/dev/usb/lp0 or /dev/rfcomm0
//
// The speed defaults to 9600 baud. Device paths are absolute, without ".."
// and without characters the settings file would misread.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory {
struct PrnConfig;
}

namespace quillory::cups {

inline constexpr std::string_view kUriScheme = "quillory";

enum class PortKind { Tcp, Serial, Device };

struct DevicePort {
  PortKind kind = PortKind::Tcp;
  std::string host;       // Tcp: name or address (IPv6 without brackets)
  std::string port;       // Tcp: 1 to 65535, in decimal
  int comNumber = 1;      // Serial: the n of COMn
  std::string devicePath; // Serial given by device, or Device: the host path
  std::string baud = "9600";
};

// True when the URI names our scheme ("quillory:...").
bool IsQuilloryUri(std::string_view uri);

// Parses a device URI. On failure returns nothing and says why in *error.
std::optional<DevicePort> ParseDeviceUri(std::string_view uri, std::string* error);

// The port fields of a printer configuration that reach this port.
void ApplyPortToConfig(const DevicePort& port, PrnConfig* config);

// The platform settings ("platform.ini": section, key, value) the port needs:
// the COM name's device, or the default device and its speed.
struct PlatformSetting {
  std::string section;
  std::string key;
  std::string value;
};
std::vector<PlatformSetting> PlatformSettingsFor(const DevicePort& port);

// A port given by device path must name an existing character device or
// named pipe: never a regular file, which the port would overwrite. True for
// ports without a path; otherwise false with the reason in *error.
bool CheckDeviceNode(const DevicePort& port, std::string* error);

// How messages name the port: "TCP 192.0.2.10:9100", "serial line COM1 at
// 9600 baud", "serial line /dev/ttyUSB0 at 19200 baud", "device /dev/usb/lp0".
std::string DescribePort(const DevicePort& port);

} // namespace quillory::cups
