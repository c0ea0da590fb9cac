#include "platform/settings.h"

#include "platform/ini_text.h"
#include "platform/paths.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string SettingsFile() {
  char root[4096];
  if (qyDeviceRoot(root, sizeof root) < 0) return {};
  return std::string(root) + "/platform.ini";
}

std::string ReadSettings() {
  std::ifstream in(SettingsFile(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int CopyOut(const std::string& value, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return -1;
  if (value.size() + 1 > static_cast<size_t>(capacity)) {
    buffer[0] = 0;
    return -1;
  }
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return static_cast<int>(value.size());
}

} // namespace

int qyGetPlatformSetting(const char* section, const char* key, const char* fallback, char* buffer, int capacity) {
  if (!section || !key) return -1;
  if (auto value = quillory::FindIniValue(ReadSettings(), section, key)) return CopyOut(*value, buffer, capacity);
  CopyOut(fallback ? fallback : "", buffer, capacity);
  return -1;
}

int qySetPlatformSetting(const char* section, const char* key, const char* value) {
  if (!section || !key || !value) return -1;
  const std::string text = quillory::SetIniValue(ReadSettings(), section, key, value);
  std::ofstream out(SettingsFile(), std::ios::binary | std::ios::trunc);
  out << text;
  return out.good() ? 0 : -1;
}
