/*
 * Turns a device URI into a DevicePort and the port into what the port library reads.
 * ParseDeviceUri splits the text into kind, rest and query and hands the pieces to a parser per
 * kind; the first problem met ends the parse with its message. A parsed port is then spread over
 * two places, the printer configuration and the platform settings, and a port given by device path
 * needs both to be reached. CheckDeviceNode looks at the file system, while the parsing works on
 * the text alone.
 */
#include "cups/device_uri.h"

#include "platform/text.h"
#include "printer_config/prn_config.h"

#include <sys/stat.h>

#include <cctype>

namespace quillory::cups {

namespace {

// The length limit also keeps std::stoi in range: a caller that converts the digits afterwards can
// neither overflow nor meet a non-number. Empty text is refused.
bool IsDigits(std::string_view text, size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; nothing for a malformed escape.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%2" has size 2, so 0 + 2 >= 2 refuses it, while "%2F"
    // passes and gives 2 * 16 + 15 = 47, a slash.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// A host path we are willing to open and to write into the settings file:
// absolute, no "." or ".." step, no empty step, and only characters that
// mean nothing to a shell or an INI file.
bool IsSafeDevicePath(std::string_view path) {
  if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
  for (char c : path) {
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-' ||
                       c == '+' || c == ':' || c == '@' || c == ',' || c == '=' || c == '~';
    if (!plain) return false;
  }
  // Walks the steps between slashes: "/dev/lp0" gives "dev" (1 to 4), then "lp0" (5 to 8), and
  // start 9 is past the size of 8, which ends the loop.
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view step = path.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

// A host name, an IPv4 address or an IPv6 address (given without brackets).
bool IsHost(std::string_view host, bool bracketed) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool ok = bracketed ? (std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')
                              : (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-');
    if (!ok) return false;
  }
  return bracketed ? host.find(':') != std::string_view::npos : host.front() != '-' && host.front() != '.';
}

// Returns false so that a parser can report and leave in one statement. A null error drops the
// message.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

bool ParseTcp(std::string_view rest, DevicePort* port, std::string* error) {
  std::string_view host;
  std::string_view number;
  if (!rest.empty() && rest.front() == '[') {
    // For "[::1]:9100" the bracket closes at 4, so the host is the 3 characters from 1 and the
    // port starts at 6. The size test must come before the look at the character after the
    // bracket.
    const size_t close = rest.find(']');
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
      return Fail(error, "a network printer is written quillory://tcp/HOST:PORT (an IPv6 address in brackets)");
    host = rest.substr(1, close - 1);
    number = rest.substr(close + 2);
    if (!IsHost(host, true)) return Fail(error, "\"" + std::string(host) + "\" is not an IPv6 address");
  } else {
    // The last colon splits, so an IPv6 address without brackets leaves colons in the host and
    // IsHost refuses it.
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos)
      return Fail(error, "a network printer is written quillory://tcp/HOST:PORT (the port is missing)");
    host = rest.substr(0, colon);
    number = rest.substr(colon + 1);
    if (!IsHost(host, false)) return Fail(error, "\"" + std::string(host) + "\" is not a host name or address");
  }
  // IsDigits has to stay first: it is what keeps std::stoi from throwing on empty or odd text.
  if (!IsDigits(number, 5) || std::stoi(std::string(number)) < 1 || std::stoi(std::string(number)) > 65535)
    return Fail(error, "the TCP port must be a number from 1 to 65535, not \"" + std::string(number) + "\"");
  port->kind = PortKind::Tcp;
  port->host = host;
  // Converting to a number and back drops leading zeros: "09100" is stored as "9100".
  port->port = std::to_string(std::stoi(std::string(number)));
  return true;
}

// An empty query keeps the default speed, and a repeated baud lets the last one win. An empty
// item, as in "&baud=9600", counts as an unknown option, but a trailing "&" is accepted.
bool ParseQuery(std::string_view query, DevicePort* port, std::string* error) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = item.find('=');
    std::string_view key = item.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
    if (key != "baud") return Fail(error, "unknown option \"" + std::string(key) + "\" (only baud=N is understood)");
    // IsDigits refuses an empty value before front() reads it. The test for a leading zero rules
    // out a speed of 0 as well as forms such as "09600".
    if (!IsDigits(value, 7) || value.front() == '0')
      return Fail(error, "baud must be a line speed in decimal, not \"" + std::string(value) + "\"");
    port->baud = value;
  }
  return true;
}

bool ParseDevicePath(std::string_view rest, std::string* out, std::string* error) {
  // The slash after the kind was consumed by the split, so "dev/usb/lp0" gets its leading slash
  // back here. A doubled slash in the URI therefore makes an empty step and is refused.
  std::optional<std::string> path = PercentDecoded(rest);
  if (!path) return Fail(error, "the device path holds a malformed %-escape");
  *out = "/" + *path;
  // The check must see the decoded path: "%2e%2e" becomes ".." and an escaped slash a real one
  // only after decoding.
  if (!IsSafeDevicePath(*out))
    return Fail(error, "\"" + *out +
                           "\" is not a device path we open: it must be absolute, without \".\" or \"..\", and use "
                           "only letters, digits and / . _ - + : @ , = ~");
  return true;
}

} // namespace

// Tests the scheme and its colon only, case-sensitively; a URI accepted here can still fail
// ParseDeviceUri, which wants "://" and a valid port.
bool IsQuilloryUri(std::string_view uri) {
  return uri.size() > kUriScheme.size() && uri.substr(0, kUriScheme.size()) == kUriScheme &&
         uri[kUriScheme.size()] == ':';
}

std::optional<DevicePort> ParseDeviceUri(std::string_view uri, std::string* error) {
  const std::string prefix = std::string(kUriScheme) + "://";
  if (uri.substr(0, prefix.size()) != prefix) {
    Fail(error, "a Quillory device URI starts with " + prefix);
    return std::nullopt;
  }
  // This sees the URI before decoding. Bytes written as %-escapes in a device path are judged
  // later, by IsSafeDevicePath.
  for (char c : uri) {
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F) {
      Fail(error, "the URI holds a space or a character outside printable ASCII");
      return std::nullopt;
    }
  }
  std::string_view rest = uri.substr(prefix.size());
  // Only the first slash separates the kind, so the slashes of a device path stay in the rest.
  // Without one the rest is empty and the parser of that kind reports what is missing.
  const size_t slash = rest.find('/');
  const std::string_view kind = rest.substr(0, slash);
  rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  std::string_view query;
  if (const size_t q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  DevicePort port;
  bool ok = false;
  if (kind == "tcp") {
    ok = ParseTcp(rest, &port, error);
    if (ok && !query.empty()) ok = Fail(error, "a network printer takes no options");
  } else if (kind == "serial") {
    port.kind = PortKind::Serial;
    // Exactly one digit from 1 to 9 is taken: "COM3" gives 3, while "COM0" and "COM10" fall to the
    // next branch, which keeps them from being read as device paths.
    if (rest.size() == 4 && rest.substr(0, 3) == "COM" && rest[3] >= '1' && rest[3] <= '9') {
      port.comNumber = rest[3] - '0';
      ok = true;
    } else if (rest.substr(0, 3) == "COM") {
      ok = Fail(error, "serial ports are COM1 to COM9, or a device path such as dev/ttyUSB0");
    } else {
      ok = ParseDevicePath(rest, &port.devicePath, error);
    }
    // The query is read only after the port itself parsed, so a later message does not replace the
    // first one.
    if (ok) ok = ParseQuery(query, &port, error);
  } else if (kind == "device") {
    port.kind = PortKind::Device;
    ok = ParseDevicePath(rest, &port.devicePath, error) && ParseQuery(query, &port, error);
  } else {
    ok = Fail(error, "the port kind must be tcp, serial or device, not \"" + std::string(kind) + "\"");
  }
  if (!ok) return std::nullopt;
  return port;
}

// Sets the port fields and leaves the rest of the configuration alone. For a Device port only the
// type is set; its path and speed travel through PlatformSettingsFor, so both results must be
// applied.
void ApplyPortToConfig(const DevicePort& port, PrnConfig* config) {
  switch (port.kind) {
  case PortKind::Tcp:
    config->portType = 2;
    config->remoteAddress = FromUtf8(port.host);
    config->remotePort = FromUtf8(port.port);
    break;
  case PortKind::Serial:
    config->portType = 3;
    // A serial line given by its device is reached as COM1, which the
    // platform settings map onto that device.
    config->portName = FromUtf8("COM" + std::to_string(port.devicePath.empty() ? port.comNumber : 1));
    config->baudRate = FromUtf8(port.baud);
    break;
  case PortKind::Device: config->portType = 0; break;
  }
}

std::vector<PlatformSetting> PlatformSettingsFor(const DevicePort& port) {
  switch (port.kind) {
  case PortKind::Serial:
    // A port given as COMn adds no setting, which leaves the platform's own mapping of that name
    // in force.
    if (port.devicePath.empty()) return {};
    return {{"ports", "COM1", port.devicePath}};
  case PortKind::Device: return {{"ports", "default", port.devicePath}, {"ports", "default_speed", port.baud}};
  case PortKind::Tcp: break;
  }
  return {};
}

bool CheckDeviceNode(const DevicePort& port, std::string* error) {
  if (port.devicePath.empty()) return true;
  struct stat info {};
  // stat follows symbolic links, so a link is judged by the node it points to.
  if (::stat(port.devicePath.c_str(), &info) != 0)
    return Fail(error, port.devicePath + " does not exist (is the printer connected?)");
  if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
    return Fail(error, port.devicePath + " is not a device or a named pipe; only those are written as printers");
  return true;
}

std::string DescribePort(const DevicePort& port) {
  switch (port.kind) {
  case PortKind::Tcp: {
    // ParseTcp lets a colon into the host only from the bracketed form, so a colon here means IPv6
    // and the brackets are put back.
    const bool v6 = port.host.find(':') != std::string::npos;
    return "TCP " + (v6 ? "[" + port.host + "]" : port.host) + ":" + port.port;
  }
  case PortKind::Serial:
    return "serial line " + (port.devicePath.empty() ? "COM" + std::to_string(port.comNumber) : port.devicePath) +
           " at " + port.baud + " baud";
  case PortKind::Device: return "device " + port.devicePath;
  }
  return {};
}

} // namespace quillory::cups
