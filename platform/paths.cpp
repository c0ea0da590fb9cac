#include "platform/paths.h"

#include "platform/settings.h"
#include "platform/text.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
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

std::mutex g_redirectMutex;
std::map<std::string, std::string> g_redirects; // device path below the root -> host path

// A device path as a path below the device root ("\\a\\b" and "a/b" give
// "a/b"); empty for the root itself.
std::string BelowRoot(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  size_t start = path.find_first_not_of('/');
  return start == std::string::npos ? std::string() : path.substr(start);
}

std::string Resolve(std::string path) {
  if (path.empty()) return {};
  if (path[0] == '/') return path; // a host path
  std::string relative = BelowRoot(std::move(path));
  {
    std::lock_guard lock(g_redirectMutex);
    if (auto it = g_redirects.find(relative); it != g_redirects.end()) return it->second;
  }
  if (relative.empty()) return EnsureFolder(RootFolder());
  return EnsureFolder(RootFolder()) + "/" + relative;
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

int qyRedirectDevicePath(const char* devicePath, const char* hostPath) {
  if (!devicePath || !*devicePath || devicePath[0] == '/') return -1;
  if (hostPath && *hostPath && hostPath[0] != '/') return -1;
  std::string relative = BelowRoot(devicePath);
  if (relative.empty()) return -1;
  std::lock_guard lock(g_redirectMutex);
  if (hostPath && *hostPath)
    g_redirects[relative] = hostPath;
  else
    g_redirects.erase(relative);
  return 0;
}

namespace {

// The user's documents folder as the desktop names it: XDG_DOCUMENTS_DIR in
// ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs, else ~/Documents; only an
// existing folder other than the home folder itself counts. Empty when the
// device root was moved (QUILLORY_DEVICE_ROOT): such a root is a device of
// its own and keeps its documents inside.
std::string DesktopDocumentsFolder() {
  if (const char* root = std::getenv("QUILLORY_DEVICE_ROOT"); root && *root) return {};
  const char* homeVariable = std::getenv("HOME");
  if (!homeVariable || !*homeVariable) return {};
  const std::string home = homeVariable;
  std::string candidate = home + "/Documents";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::ifstream dirs((config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs");
  for (std::string line; std::getline(dirs, line);) {
    // XDG_DOCUMENTS_DIR="$HOME/Documents" (a path relative to the home
    // folder or an absolute one, in double quotes)
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    if (line.rfind(key, 0) != 0) continue;
    const size_t end = line.find('"', key.size());
    if (end == std::string::npos) continue;
    std::string value = line.substr(key.size(), end - key.size());
    if (value.rfind("$HOME", 0) == 0)
      value = home + value.substr(5);
    else if (value.empty() || value[0] != '/')
      continue;
    candidate = value;
  }
  while (candidate.size() > 1 && candidate.back() == '/') candidate.pop_back();
  std::error_code ec;
  if (!std::filesystem::is_directory(candidate, ec)) return {};
  if (std::filesystem::equivalent(candidate, home, ec)) return {};
  return candidate;
}

} // namespace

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
  else if (folder == QY_FOLDER_PERSONAL && !(path = DesktopDocumentsFolder()).empty())
    return CopyOut(path, buffer, capacity);
  else
    path = EnsureFolder(RootFolder()) + "/" + name;
  return CopyOut(EnsureFolder(path), buffer, capacity);
}
