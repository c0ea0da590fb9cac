#pragma once
// The printer configuration "prnt.cfg": which driver library prints and how
// its printer is reached. Read afresh on every use by the print manager and
// by every driver (each library carries this reader); written by `quillory setup`.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillory {

struct PrnConfig {
  std::u16string version;
  std::u16string driverLibrary;
  std::u16string baudRate;
  int32_t portType = 0;
  std::u16string paperName;
  std::u16string leftMargin;
  std::u16string portName;
  int32_t reservedValue = 0;   // present from "1.01" on; kept for the set-up program
  std::u16string remoteAddress; // from "1.01" on
  std::u16string remotePort;    // from "1.01" on

  // The configured port name, or "COM1" when it does not contain "COM"
  // (in which case the record's port name is replaced).
  const std::u16string& PortName();
};

inline constexpr std::u16string_view kConfigVersion = u"1.01";
inline constexpr const char* kConfigFileName = "prnt.cfg";

// Decodes a configuration file's bytes. A file that ends early or holds a
// malformed string yields false and leaves *out empty: a partly read record
// is never used.
bool ParseConfig(std::string_view bytes, PrnConfig* out);

// Encodes a record as version "1.01" (the given version field is ignored).
std::string SerializeConfig(const PrnConfig& config);

// Reads "prnt.cfg" from the device root (read-only). A missing, unreadable,
// truncated or corrupt file, or anything but a regular file, gives an empty
// record and false.
bool ReadConfig(PrnConfig* out);

// Creates or truncates "prnt.cfg" and writes the record; false on failure,
// and when "prnt.cfg" is there but is not a regular file.
bool WriteConfig(const PrnConfig& config);

} // namespace quillory
