/*
 * Reads platform settings into strings and time-outs, putting a fallback in place of what is
 * absent or unusable.
 */
#include "conduit/port_settings.h"

#include "conduit/open_string.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <vector>

namespace quillory::conduit {

std::string PortSetting(const char* section, const char* key, const char* fallback) {
  std::vector<char> buffer(4096);
  int length = qyGetPlatformSetting(section, key, fallback, buffer.data(), static_cast<int>(buffer.size()));
  if (length < 0) return fallback ? fallback : "";
  return std::string(buffer.data(), static_cast<size_t>(length));
}

int PortTimeoutSetting(const char* section, const char* key, int fallbackMs) {
  // The empty fallback makes a missing key fail ParseDecimal, which leads to fallbackMs.
  std::optional<int> value = ParseDecimal(PortSetting(section, key, ""));
  // Values out of range are replaced, not clamped: 0 and 3600001 both give fallbackMs.
  if (!value || *value <= 0 || *value > 3600000) return fallbackMs;
  return *value;
}

std::string SettingsFilePath() {
  std::vector<char> buffer(4096);
  // The bare name is good enough here, as the result is meant for messages.
  if (qyResolvePath("platform.ini", buffer.data(), static_cast<int>(buffer.size())) < 0) return "platform.ini";
  return buffer.data();
}

} // namespace quillory::conduit
