#include "platform/paths.h"

#include "platform/settings.h"
#include "platform/text.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int CopyOut(const std::string& value, char* buffer, int capacity) {
  if (!buffer || capacity <= 0 || value.size() + 1 > static_cast<size_t>(capacity)) return -1;
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return static_cast<int>(value.size());
}

std::string RootFolder() {
  if (const char* root = std::getenv("QUILLORY_DEVICE_ROOT"); root && *root) return root;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/quillory";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/quillory";
}

std::string EnsureFolder(std::string path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return path;
}

std::string Resolve(std::string path) {
  if (path.empty()) return {};
  if (path[0] == '/') return path; // a host path
  for (char& c : path)
    if (c == '\\') c = '/';
  size_t start = path.find_first_not_of('/');
  if (start == std::string::npos) return EnsureFolder(RootFolder());
  return EnsureFolder(RootFolder()) + "/" + path.substr(start);
}

} // namespace

int qyDeviceRoot(char* buffer, int capacity) { return CopyOut(EnsureFolder(RootFolder()), buffer, capacity); }

int qyResolvePath(const char* devicePath, char* buffer, int capacity) {
  if (!devicePath || !*devicePath) return -1;
  return CopyOut(Resolve(devicePath), buffer, capacity);
}

int qyResolvePathW(const WCHAR* devicePath, char* buffer, int capacity) {
  std::string utf8 = quillory::ToUtf8(quillory::WideView(devicePath));
  return qyResolvePath(utf8.c_str(), buffer, capacity);
}

int qySpecialFolder(int folder, char* buffer, int capacity) {
  const char* key = nullptr;
  const char* name = nullptr;
  switch (folder) {
  case QY_FOLDER_PERSONAL: key = "personal"; name = "My Documents"; break;
  case QY_FOLDER_PROGRAM_FILES: key = "programfiles"; name = "Program Files"; break;
  default: return -1;
  }
  char configured[4096];
  std::string path;
  if (qyGetPlatformSetting("folders", key, nullptr, configured, sizeof configured) > 0)
    path = Resolve(configured);
  else
    path = EnsureFolder(RootFolder()) + "/" + name;
  return CopyOut(EnsureFolder(path), buffer, capacity);
}
