/*
 * Looks a value up in the process overrides first, then in the settings file, which is read anew
 * for each such lookup, so edits show without a restart. Setting a value rewrites the file and
 * leaves the overrides alone, so an overridden key keeps returning its override.
 */
#include "platform/settings.h"

#include "platform/ini_text.h"
#include "platform/paths.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace {

std::string SettingsFile() {
  char root[4096];
  if (qyDeviceRoot(root, sizeof root) < 0) return {};
  return std::string(root) + "/platform.ini";
}

// A file that cannot be opened reads as empty text, which lets a first write start from nothing.
std::string ReadSettings() {
  std::ifstream in(SettingsFile(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The terminator counts: a value of 5 characters needs a capacity of 6. On a misfit the buffer is
// emptied, never filled with a truncated value.
int CopyOut(const std::string& value, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return -1;
  if (value.size() + 1 > static_cast<size_t>(capacity)) {
    buffer[0] = 0;
    return -1;
  }
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return static_cast<int>(value.size());
}

// Sections and keys compare without regard to case, as in the file.
std::pair<std::string, std::string> OverrideKey(const char* section, const char* key) {
  std::pair<std::string, std::string> name{section, key};
  // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes can
  // be.
  for (char& c : name.first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : name.second) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Values set for this process only, by section and key.
struct Overrides {
  std::mutex lock;
  std::map<std::pair<std::string, std::string>, std::string> values;
};

Overrides& ProcessOverrides() {
  static Overrides overrides;
  return overrides;
}

// Returns a copy, since the map entry may change once the lock is released.
std::optional<std::string> OverriddenValue(const char* section, const char* key) {
  Overrides& overrides = ProcessOverrides();
  std::lock_guard<std::mutex> hold(overrides.lock);
  auto found = overrides.values.find(OverrideKey(section, key));
  if (found == overrides.values.end()) return std::nullopt;
  return found->second;
}

} // namespace

int qyOverridePlatformSetting(const char* section, const char* key, const char* value) {
  if (!section || !key || !*section || !*key) return -1;
  Overrides& overrides = ProcessOverrides();
  std::lock_guard<std::mutex> hold(overrides.lock);
  // Only null removes an override. An empty string is stored and hides the file's value with one
  // of length 0.
  if (value)
    overrides.values[OverrideKey(section, key)] = value;
  else
    overrides.values.erase(OverrideKey(section, key));
  return 0;
}

int qyGetPlatformSetting(const char* section, const char* key, const char* fallback, char* buffer, int capacity) {
  if (!section || !key) return -1;
  // An override that does not fit gives -1 and does not fall through to the file.
  if (auto value = OverriddenValue(section, key)) return CopyOut(*value, buffer, capacity);
  if (auto value = quillory::FindIniValue(ReadSettings(), section, key)) return CopyOut(*value, buffer, capacity);
  CopyOut(fallback ? fallback : "", buffer, capacity);
  return -1;
}

int qySetPlatformSetting(const char* section, const char* key, const char* value) {
  if (!section || !key || !value) return -1;
  // The new text is built before the stream opens, because trunc empties the file that
  // ReadSettings reads.
  const std::string text = quillory::SetIniValue(ReadSettings(), section, key, value);
  std::ofstream out(SettingsFile(), std::ios::binary | std::ios::trunc);
  out << text;
  return out.good() ? 0 : -1;
}
